// The Standalone's editor as a screen reader meets it on Windows, through the UI Automation client
// API: every element of the editor has a name, Amount is set through RangeValue and reads "75.0 %"
// back, Bypass toggles through Toggle, and the language switch flips through Invoke (its name changes).
//
//     gouge_standalone_accessibility_check "build/VornikGouge_artefacts/Release/Standalone/Vornik Gouge.exe"
//
// It starts the Standalone, checks, and ends the Standalone again. Exit code 0 when every check
// holds, 1 with "FAILED: <what>" when one does not, 2 when it is called wrongly.
//
// Licence: AGPL-3.0-or-later.
#include "UiaClientInterfaces.h"

#include <shellapi.h>

#include <cstdio>
#include <cwctype>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

namespace
{
/** A check that does not hold, or a call that fails: its message is the whole report. */
struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

std::string utf8 (const std::wstring& text)
{
    if (text.empty())
        return {};
    const auto length = static_cast<int> (text.size());
    std::string result (
        static_cast<size_t> (WideCharToMultiByte (CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte (CP_UTF8, 0, text.data(), length, result.data(), static_cast<int> (result.size()), nullptr,
                         nullptr);
    return result;
}

void require (HRESULT result, const char* call)
{
    if (FAILED (result))
    {
        char code[16];
        std::snprintf (code, sizeof (code), "0x%08lx", static_cast<unsigned long> (result));
        throw Failure (std::string (call) + " failed (HRESULT " + code + ")");
    }
}

/** An interface pointer, released when done. */
template <typename Interface> class Ref
{
public:
    Ref() = default;
    Ref (const Ref&) = delete;
    Ref& operator= (const Ref&) = delete;
    Ref (Ref&& other) noexcept
        : pointer (std::exchange (other.pointer, nullptr))
    {
    }
    Ref& operator= (Ref&& other) noexcept
    {
        std::swap (pointer, other.pointer);
        return *this;
    }
    ~Ref()
    {
        if (pointer != nullptr)
            pointer->Release();
    }

    Interface* operator->() const { return pointer; }
    Interface* get() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }

    /** For a call that hands over a new pointer. */
    Interface** put()
    {
        *this = Ref();
        return &pointer;
    }

private:
    Interface* pointer = nullptr;
};

/** A string an interface hands over, freed when done. */
class Text
{
public:
    Text() = default;
    Text (const Text&) = delete;
    Text& operator= (const Text&) = delete;
    ~Text() { SysFreeString (text); }

    BSTR* put()
    {
        SysFreeString (std::exchange (text, nullptr));
        return &text;
    }
    std::wstring wide() const { return text != nullptr ? std::wstring (text, SysStringLen (text)) : std::wstring(); }

private:
    BSTR text = nullptr;
};

/** The Standalone, started for the check and ended after it whatever the check found. */
class Standalone
{
public:
    explicit Standalone (const std::wstring& program)
    {
        std::wstring commandLine = L"\"" + program + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof (startup);
        PROCESS_INFORMATION started{};
        if (! CreateProcessW (program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &started))
            throw Failure ("cannot start " + utf8 (program) + " (error " + std::to_string (GetLastError()) + ")");
        CloseHandle (started.hThread);
        process = started.hProcess;
        id = started.dwProcessId;
    }
    Standalone (const Standalone&) = delete;
    Standalone& operator= (const Standalone&) = delete;
    ~Standalone()
    {
        if (WaitForSingleObject (process, 0) == WAIT_TIMEOUT)
        {
            TerminateProcess (process, 1);
            WaitForSingleObject (process, 10000);
        }
        CloseHandle (process);
    }

    DWORD processId() const { return id; }

    /** Stops a wait at once when the Standalone is gone: nothing it waits for can come then. */
    void requireRunning() const
    {
        DWORD code = 0;
        if (WaitForSingleObject (process, 0) == WAIT_OBJECT_0 && GetExitCodeProcess (process, &code))
            throw Failure ("the Standalone exited (code " + std::to_string (code) + ") during the check");
    }

private:
    HANDLE process = nullptr;
    DWORD id = 0;
};

/** Asks find() every 250 ms for up to a minute (a first start on a runner can be slow). */
template <typename Find> auto waitFor (const Standalone& standalone, const std::string& what, Find&& find)
{
    for (int attempt = 0; attempt < 240; ++attempt)
    {
        standalone.requireRunning();
        if (auto found = find())
            return found;
        Sleep (250);
    }
    throw Failure ("gave up waiting for " + what);
}

class Client
{
public:
    Client()
    {
        require (
            CoCreateInstance (uia::automationClass, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS (automation.put())),
            "creating the UI Automation client (CUIAutomation)");
    }

    Ref<uia::IUIAutomationElement> root() const
    {
        Ref<uia::IUIAutomationElement> element;
        require (automation->GetRootElement (element.put()), "IUIAutomation::GetRootElement");
        return element;
    }

    Ref<uia::IUIAutomationCondition> propertyIs (PROPERTYID property, VARIANT& value) const
    {
        Ref<uia::IUIAutomationCondition> condition;
        const auto result = automation->CreatePropertyCondition (property, value, condition.put());
        VariantClear (&value);
        require (result, "IUIAutomation::CreatePropertyCondition");
        return condition;
    }

    Ref<uia::IUIAutomationCondition> processIs (DWORD processId) const
    {
        VARIANT value;
        VariantInit (&value);
        value.vt = VT_I4;
        value.lVal = static_cast<LONG> (processId);
        return propertyIs (UIA_ProcessIdPropertyId, value);
    }

    Ref<uia::IUIAutomationCondition> nameIs (const std::wstring& name) const
    {
        VARIANT value;
        VariantInit (&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString (name.c_str());
        return propertyIs (UIA_NamePropertyId, value);
    }

    Ref<uia::IUIAutomationCondition> everything() const
    {
        Ref<uia::IUIAutomationCondition> condition;
        require (automation->CreateTrueCondition (condition.put()), "IUIAutomation::CreateTrueCondition");
        return condition;
    }

    Ref<uia::IUIAutomationElement> rawParent (uia::IUIAutomationElement* element) const
    {
        Ref<uia::IUIAutomationTreeWalker> walker;
        require (automation->get_RawViewWalker (walker.put()), "IUIAutomation::get_RawViewWalker");
        Ref<uia::IUIAutomationElement> parent;
        require (walker->GetParentElement (element, parent.put()), "IUIAutomationTreeWalker::GetParentElement");
        return parent;
    }

    /** The first element under parent with this name, or none yet. */
    Ref<uia::IUIAutomationElement> findNamed (uia::IUIAutomationElement* parent, const std::wstring& name) const
    {
        Ref<uia::IUIAutomationElement> found;
        require (parent->FindFirst (uia::descendants, nameIs (name).get(), found.put()),
                 "IUIAutomationElement::FindFirst");
        return found;
    }

private:
    Ref<uia::IUIAutomation> automation;
};

std::wstring nameOf (uia::IUIAutomationElement* element)
{
    Text name;
    require (element->get_CurrentName (name.put()), "IUIAutomationElement::get_CurrentName");
    return name.wide();
}

std::wstring typeOf (uia::IUIAutomationElement* element)
{
    Text type;
    require (element->get_CurrentLocalizedControlType (type.put()),
             "IUIAutomationElement::get_CurrentLocalizedControlType");
    return type.wide();
}

bool blank (const std::wstring& text)
{
    for (const auto character : text)
        if (! std::iswspace (character))
            return false;
    return true;
}

template <typename Pattern>
Ref<Pattern> pattern (uia::IUIAutomationElement* element, PATTERNID id, const std::string& what)
{
    Ref<Pattern> found;
    require (element->GetCurrentPatternAs (id, IID_PPV_ARGS (found.put())),
             "IUIAutomationElement::GetCurrentPatternAs");
    if (! found)
        throw Failure (what + " offers no such pattern");
    return found;
}

const char* toggleName (uia::ToggleState state)
{
    if (state == uia::toggleOff)
        return "Off";
    return state == uia::toggleOn ? "On" : "Indeterminate";
}

void check (const std::wstring& program)
{
    Client client;
    Standalone standalone (program);

    const auto byProcess = client.processIs (standalone.processId());
    const auto desktop = client.root();
    const auto window = waitFor (standalone, "the Standalone's window",
                                 [&]
                                 {
                                     Ref<uia::IUIAutomationElement> found;
                                     require (desktop->FindFirst (uia::children, byProcess.get(), found.put()),
                                              "IUIAutomationElement::FindFirst");
                                     return found;
                                 });
    const auto bypass =
        waitFor (standalone, "the Bypass toggle", [&] { return client.findNamed (window.get(), L"Bypass"); });

    // The editor is Bypass's parent; the window around it is JUCE's own.
    const auto editor = client.rawParent (bypass.get());
    if (! editor)
        throw Failure ("the Bypass toggle has no parent element");
    Ref<uia::IUIAutomationElementArray> descendants;
    require (editor->FindAll (uia::descendants, client.everything().get(), descendants.put()),
             "IUIAutomationElement::FindAll");
    int descendantCount = 0;
    if (descendants) // none found may come back as no array at all
        require (descendants->get_Length (&descendantCount), "IUIAutomationElementArray::get_Length");

    int unnamed = 0;
    const auto report = [&] (uia::IUIAutomationElement* element)
    {
        const auto name = nameOf (element);
        std::printf ("%-28s %s\n", utf8 (typeOf (element)).c_str(), utf8 (name).c_str());
        if (blank (name))
            ++unnamed;
    };
    report (editor.get());
    for (int index = 0; index < descendantCount; ++index)
    {
        Ref<uia::IUIAutomationElement> element;
        require (descendants->GetElement (index, element.put()), "IUIAutomationElementArray::GetElement");
        report (element.get());
    }
    const int elementCount = descendantCount + 1;
    if (unnamed > 0)
        throw Failure (std::to_string (unnamed) + " element(s) of the editor have no name");
    if (elementCount < 14)
        throw Failure ("the editor shows only " + std::to_string (elementCount) + " elements");

    const auto amount = client.findNamed (editor.get(), L"Amount");
    if (! amount)
        throw Failure ("no \"Amount\" element in the editor");
    require (
        pattern<uia::IUIAutomationRangeValuePattern> (amount.get(), UIA_RangeValuePatternId, "Amount")->SetValue (75.0),
        "IUIAutomationRangeValuePattern::SetValue");
    const auto amountText = pattern<uia::IUIAutomationValuePattern> (amount.get(), UIA_ValuePatternId, "Amount");
    waitFor (standalone, "Amount to read \"75.0 %\"",
             [&]
             {
                 Text text;
                 require (amountText->get_CurrentValue (text.put()), "IUIAutomationValuePattern::get_CurrentValue");
                 return text.wide() == L"75.0 %";
             });
    std::printf ("Amount reads 75.0 %%\n");

    const auto toggle = pattern<uia::IUIAutomationTogglePattern> (bypass.get(), UIA_TogglePatternId, "Bypass");
    const auto toggleState = [&]
    {
        uia::ToggleState state{};
        require (toggle->get_CurrentToggleState (&state), "IUIAutomationTogglePattern::get_CurrentToggleState");
        return state;
    };
    if (const auto state = toggleState(); state != uia::toggleOff)
        throw Failure (std::string ("Bypass starts ") + toggleName (state));
    require (toggle->Toggle(), "IUIAutomationTogglePattern::Toggle");
    waitFor (standalone, "Bypass to be on", [&] { return toggleState() == uia::toggleOn; });
    std::printf ("Bypass toggled on\n");

    const auto english = client.findNamed (editor.get(), L"Tip language: English");
    if (! english)
        throw Failure ("no \"Tip language: English\" button");
    require (pattern<uia::IUIAutomationInvokePattern> (english.get(), UIA_InvokePatternId, "Tip language: English")
                 ->Invoke(),
             "IUIAutomationInvokePattern::Invoke");
    waitFor (standalone, "the switch to say \"Tip language: Spanish\"",
             [&] { return client.findNamed (editor.get(), L"Tip language: Spanish"); });
    std::printf ("The language switch flipped to Spanish\n");
}

constexpr const char* usage = "usage: gouge_standalone_accessibility_check STANDALONE.exe\n"
                              "Starts the Standalone and checks its editor through UI Automation.\n";
} // namespace

int main()
{
    // The path as Windows gives it (UTF-16), not through the console's code page.
    int count = 0;
    const auto arguments = CommandLineToArgvW (GetCommandLineW(), &count);
    std::wstring argument = arguments != nullptr && count == 2 ? arguments[1] : L"";
    LocalFree (arguments);

    if (argument == L"--help" || argument == L"-h")
    {
        std::fputs (usage, stdout);
        return 0;
    }
    if (count != 2 || argument.empty())
    {
        std::fputs (usage, stderr);
        return 2;
    }
    wchar_t full[MAX_PATH * 4];
    const auto length = GetFullPathNameW (argument.c_str(), static_cast<DWORD> (std::size (full)), full, nullptr);
    if (length == 0 || length >= std::size (full) || GetFileAttributesW (full) == INVALID_FILE_ATTRIBUTES)
    {
        std::fprintf (stderr, "no Standalone at %s\n", utf8 (argument).c_str());
        return 2;
    }

    if (FAILED (CoInitializeEx (nullptr, COINIT_MULTITHREADED)))
    {
        std::fputs ("FAILED: COM does not start\n", stderr);
        return 1;
    }
    int exitCode = 0;
    try
    {
        check (full);
    }
    catch (const Failure& failure)
    {
        std::fflush (stdout);
        std::fprintf (stderr, "FAILED: %s\n", failure.what());
        exitCode = 1;
    }
    CoUninitialize();
    return exitCode;
}
