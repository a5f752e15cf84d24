// The Windows lane's uiautomationclient.h: MinGW-w64 10's, plus the UI Automation event, text-attribute
// and control-type ids JUCE's Windows accessibility code uses and MinGW-w64 10 does not define (values
// as the Windows SDK's UIAutomationClient.h). Written as MinGW writes its own ids, "#define NAME (value)",
// so a later MinGW-w64 that defines one too makes an identical, hence harmless, redefinition.
#pragma once

#include_next <uiautomationclient.h>

// Event ids
#define UIA_StructureChangedEventId (20002)
#define UIA_MenuOpenedEventId (20003)
#define UIA_AutomationFocusChangedEventId (20005)
#define UIA_MenuClosedEventId (20007)
#define UIA_LayoutInvalidatedEventId (20008)
#define UIA_Invoke_InvokedEventId (20009)
#define UIA_SelectionItem_ElementSelectedEventId (20012)
#define UIA_Text_TextSelectionChangedEventId (20014)
#define UIA_Text_TextChangedEventId (20015)
#define UIA_Window_WindowOpenedEventId (20016)
#define UIA_Window_WindowClosedEventId (20017)

// Text attribute ids
#define UIA_IsReadOnlyAttributeId (40015)
#define UIA_CaretPositionAttributeId (40038)

// Control type ids
#define UIA_ButtonControlTypeId (50000)
#define UIA_CheckBoxControlTypeId (50002)
#define UIA_ComboBoxControlTypeId (50003)
#define UIA_EditControlTypeId (50004)
#define UIA_HyperlinkControlTypeId (50005)
#define UIA_ImageControlTypeId (50006)
#define UIA_ListItemControlTypeId (50007)
#define UIA_ListControlTypeId (50008)
#define UIA_MenuBarControlTypeId (50010)
#define UIA_MenuItemControlTypeId (50011)
#define UIA_ProgressBarControlTypeId (50012)
#define UIA_RadioButtonControlTypeId (50013)
#define UIA_ScrollBarControlTypeId (50014)
#define UIA_SliderControlTypeId (50015)
#define UIA_TextControlTypeId (50020)
#define UIA_ToolTipControlTypeId (50022)
#define UIA_TreeControlTypeId (50023)
#define UIA_TreeItemControlTypeId (50024)
#define UIA_CustomControlTypeId (50025)
#define UIA_GroupControlTypeId (50026)
#define UIA_DataItemControlTypeId (50029)
#define UIA_WindowControlTypeId (50032)
#define UIA_HeaderControlTypeId (50034)
#define UIA_TableControlTypeId (50036)
