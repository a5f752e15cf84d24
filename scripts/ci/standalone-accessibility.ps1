# The Standalone's editor as a screen reader meets it on Windows, through UI Automation: every element
# of the editor has a name, Amount is set through RangeValue and reads "75.0 %" back, Bypass toggles
# through Toggle, and the language switch flips through Invoke (its name changes).
#
#     pwsh scripts/ci/standalone-accessibility.ps1 "build/VornikGouge_artefacts/Release/Standalone/Vornik Gouge.exe"
#
# Licence: AGPL-3.0-or-later.

param ([Parameter (Mandatory = $true)][string] $Standalone)

$ErrorActionPreference = 'Stop'
Add-Type -AssemblyName UIAutomationClient
Add-Type -AssemblyName UIAutomationTypes

$A = [System.Windows.Automation.AutomationElement]
$Scope = [System.Windows.Automation.TreeScope]

function Wait-For ([scriptblock] $Find, [string] $What)
{
    for ($attempt = 0; $attempt -lt 240; $attempt++)
    {
        $found = & $Find
        if ($found) { return $found }
        Start-Sleep -Milliseconds 250
    }
    throw "gave up waiting for $What"
}

function Find-Named ($Parent, [string] $Name)
{
    $Parent.FindFirst ($Scope::Descendants, (New-Object System.Windows.Automation.PropertyCondition ($A::NameProperty, $Name)))
}

$process = Start-Process -FilePath (Resolve-Path $Standalone).Path -PassThru
try
{
    $byProcess = New-Object System.Windows.Automation.PropertyCondition ($A::ProcessIdProperty, $process.Id)
    $window = Wait-For { $A::RootElement.FindFirst ($Scope::Children, $byProcess) } 'the Standalone''s window'
    $bypass = Wait-For { Find-Named $window 'Bypass' } 'the Bypass toggle'

    # The editor is Bypass's parent; the window around it is JUCE's own.
    $editor = [System.Windows.Automation.TreeWalker]::RawViewWalker.GetParent ($bypass)
    $elements = @($editor) + @($editor.FindAll ($Scope::Descendants, [System.Windows.Automation.Condition]::TrueCondition))
    foreach ($element in $elements)
    {
        Write-Host ("{0,-28} {1}" -f $element.Current.ControlType.ProgrammaticName, $element.Current.Name)
    }
    $unnamed = @($elements | Where-Object { [string]::IsNullOrWhiteSpace ($_.Current.Name) })
    if ($unnamed.Count -gt 0) { throw "$($unnamed.Count) element(s) of the editor have no name" }
    if ($elements.Count -lt 14) { throw "the editor shows only $($elements.Count) elements" }

    $amount = Find-Named $editor 'Amount'
    $amount.GetCurrentPattern ([System.Windows.Automation.RangeValuePattern]::Pattern).SetValue (75.0)
    $spoken = Wait-For {
        $text = $amount.GetCurrentPattern ([System.Windows.Automation.ValuePattern]::Pattern).Current.Value
        if ($text -eq '75.0 %') { $text }
    } 'Amount to read "75.0 %"'
    Write-Host "Amount reads $spoken"

    $toggle = $bypass.GetCurrentPattern ([System.Windows.Automation.TogglePattern]::Pattern)
    if ($toggle.Current.ToggleState -ne 'Off') { throw "Bypass starts $($toggle.Current.ToggleState)" }
    $toggle.Toggle()
    Wait-For { if ($toggle.Current.ToggleState -eq 'On') { $true } } 'Bypass to be on' | Out-Null
    Write-Host 'Bypass toggled on'

    $english = Find-Named $editor 'Tip language: English'
    if (-not $english) { throw 'no "Tip language: English" button' }
    $english.GetCurrentPattern ([System.Windows.Automation.InvokePattern]::Pattern).Invoke()
    Wait-For { Find-Named $editor 'Tip language: Spanish' } 'the switch to say "Tip language: Spanish"' | Out-Null
    Write-Host 'The language switch flipped to Spanish'
}
finally
{
    if (-not $process.HasExited) { Stop-Process -Id $process.Id -Force }
}
