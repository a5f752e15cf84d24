// The Windows lane's uiautomationcore.h: MinGW-w64 10's, plus the UI Automation provider interfaces
// (and their enums) that JUCE's Windows accessibility code implements and MinGW-w64 10 does not declare
// (Wine 8's header lacks most of them too). Windows' UI Automation calls JUCE's objects through these
// vtables, so each interface lists its methods in the Windows SDK's vtable order (the order of the
// SDK's UIAutomationCore.idl; Microsoft's documentation lists them alphabetically), and the IIDs are
// the SDK's. Each block is skipped when the system header already declares that interface.
#pragma once

#include_next <uiautomationcore.h>

#ifdef __cplusplus

// MinGW-w64's libuuid has no IIDs for these interfaces: define IID_<name> here (selectany, so one
// copy survives however many translation units include this), and give GCC the __uuidof.
#define GOUGE_UIA_INTERFACE_IDS(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                                       \
    EXTERN_C const IID DECLSPEC_SELECTANY IID_##name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};                  \
    __CRT_UUID_DECL (name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)

//==============================================================================
// Enums and structs of the interfaces below (values as the SDK's).
#ifndef __IExpandCollapseProvider_INTERFACE_DEFINED__
enum ExpandCollapseState
{
    ExpandCollapseState_Collapsed = 0,
    ExpandCollapseState_Expanded = 1,
    ExpandCollapseState_PartiallyExpanded = 2,
    ExpandCollapseState_LeafNode = 3
};
#endif

#ifndef __IToggleProvider_INTERFACE_DEFINED__
enum ToggleState
{
    ToggleState_Off = 0,
    ToggleState_On = 1,
    ToggleState_Indeterminate = 2
};
#endif

#ifndef __ITableProvider_INTERFACE_DEFINED__
enum RowOrColumnMajor
{
    RowOrColumnMajor_RowMajor = 0,
    RowOrColumnMajor_ColumnMajor = 1,
    RowOrColumnMajor_Indeterminate = 2
};
#endif

#ifndef __IScrollProvider_INTERFACE_DEFINED__
enum ScrollAmount
{
    ScrollAmount_LargeDecrement = 0,
    ScrollAmount_SmallDecrement = 1,
    ScrollAmount_NoAmount = 2,
    ScrollAmount_LargeIncrement = 3,
    ScrollAmount_SmallIncrement = 4
};
#endif

#ifndef __IWindowProvider_INTERFACE_DEFINED__
enum WindowVisualState
{
    WindowVisualState_Normal = 0,
    WindowVisualState_Maximized = 1,
    WindowVisualState_Minimized = 2
};

enum WindowInteractionState
{
    WindowInteractionState_Running = 0,
    WindowInteractionState_Closing = 1,
    WindowInteractionState_ReadyForUserInteraction = 2,
    WindowInteractionState_BlockedByModalWindow = 3,
    WindowInteractionState_NotResponding = 4
};
#endif

#ifndef __ITextRangeProvider_INTERFACE_DEFINED__
enum TextUnit
{
    TextUnit_Character = 0,
    TextUnit_Format = 1,
    TextUnit_Word = 2,
    TextUnit_Line = 3,
    TextUnit_Paragraph = 4,
    TextUnit_Page = 5,
    TextUnit_Document = 6
};

enum TextPatternRangeEndpoint
{
    TextPatternRangeEndpoint_Start = 0,
    TextPatternRangeEndpoint_End = 1
};

// The values of the UIA_CaretPositionAttributeId text attribute.
enum CaretPosition
{
    CaretPosition_Unknown = 0,
    CaretPosition_EndOfLine = 1,
    CaretPosition_BeginningOfLine = 2
};
#endif

#ifndef __ITextProvider_INTERFACE_DEFINED__
enum SupportedTextSelection
{
    SupportedTextSelection_None = 0,
    SupportedTextSelection_Single = 1,
    SupportedTextSelection_Multiple = 2
};

struct UiaPoint
{
    double x;
    double y;
};
#endif

//==============================================================================
// The provider interfaces, methods in the SDK's vtable order.
#ifndef __IRawElementProviderHwndOverride_INTERFACE_DEFINED__
#define __IRawElementProviderHwndOverride_INTERFACE_DEFINED__
MIDL_INTERFACE ("1d5df27c-8947-4425-b8d9-79787bb460b8")
IRawElementProviderHwndOverride : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetOverrideProviderForHwnd (HWND hwnd, IRawElementProviderSimple * *pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (IRawElementProviderHwndOverride, 0x1d5df27c, 0x8947, 0x4425, 0xb8, 0xd9, 0x79, 0x78, 0x7b,
                         0xb4, 0x60, 0xb8)
#endif

#ifndef __IInvokeProvider_INTERFACE_DEFINED__
#define __IInvokeProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("54fcb24b-e18e-47a2-b4d3-eccbe77599a2")
IInvokeProvider : public IUnknown { virtual HRESULT STDMETHODCALLTYPE Invoke() = 0; };
GOUGE_UIA_INTERFACE_IDS (IInvokeProvider, 0x54fcb24b, 0xe18e, 0x47a2, 0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2)
#endif

#ifndef __IValueProvider_INTERFACE_DEFINED__
#define __IValueProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("c7935180-6fb3-4201-b174-7df73adbf64a")
IValueProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetValue (LPCWSTR val) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value (BSTR * pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly (BOOL * pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (IValueProvider, 0xc7935180, 0x6fb3, 0x4201, 0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a)
#endif

#ifndef __IRangeValueProvider_INTERFACE_DEFINED__
#define __IRangeValueProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("36dc7aef-33e6-4691-afe1-2be7274b3d33")
IRangeValueProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetValue (double val) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value (double* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly (BOOL * pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Maximum (double* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Minimum (double* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_LargeChange (double* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SmallChange (double* pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (IRangeValueProvider, 0x36dc7aef, 0x33e6, 0x4691, 0xaf, 0xe1, 0x2b, 0xe7, 0x27, 0x4b, 0x3d,
                         0x33)
#endif

#ifndef __IToggleProvider_INTERFACE_DEFINED__
#define __IToggleProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("56d00bd0-c4f4-433c-a836-1a52a57e0892")
IToggleProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ToggleState (ToggleState * pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (IToggleProvider, 0x56d00bd0, 0xc4f4, 0x433c, 0xa8, 0x36, 0x1a, 0x52, 0xa5, 0x7e, 0x08, 0x92)
#endif

#ifndef __IExpandCollapseProvider_INTERFACE_DEFINED__
#define __IExpandCollapseProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("d847d3a5-cab0-4a98-8c32-ecb45c59ad24")
IExpandCollapseProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Expand() = 0;
    virtual HRESULT STDMETHODCALLTYPE Collapse() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ExpandCollapseState (ExpandCollapseState * pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (IExpandCollapseProvider, 0xd847d3a5, 0xcab0, 0x4a98, 0x8c, 0x32, 0xec, 0xb4, 0x5c, 0x59, 0xad,
                         0x24)
#endif

#ifndef __ISelectionProvider_INTERFACE_DEFINED__
#define __ISelectionProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("fb8b03af-3bdf-48d4-bd36-1a65793be168")
ISelectionProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetSelection (SAFEARRAY * *pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanSelectMultiple (BOOL * pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelectionRequired (BOOL * pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (ISelectionProvider, 0xfb8b03af, 0x3bdf, 0x48d4, 0xbd, 0x36, 0x1a, 0x65, 0x79, 0x3b, 0xe1, 0x68)
#endif

#ifndef __ISelectionProvider2_INTERFACE_DEFINED__
#define __ISelectionProvider2_INTERFACE_DEFINED__
MIDL_INTERFACE ("14f68475-ee1c-44f6-a869-d239381f0fe7")
ISelectionProvider2 : public ISelectionProvider
{
    virtual HRESULT STDMETHODCALLTYPE get_FirstSelectedItem (IRawElementProviderSimple * *retVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_LastSelectedItem (IRawElementProviderSimple * *retVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentSelectedItem (IRawElementProviderSimple * *retVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ItemCount (int* retVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (ISelectionProvider2, 0x14f68475, 0xee1c, 0x44f6, 0xa8, 0x69, 0xd2, 0x39, 0x38, 0x1f, 0x0f,
                         0xe7)
#endif

#ifndef __ISelectionItemProvider_INTERFACE_DEFINED__
#define __ISelectionItemProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("2acad808-b2d4-452d-a407-91ff1ad167b2")
ISelectionItemProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelected (BOOL * pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SelectionContainer (IRawElementProviderSimple * *pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (ISelectionItemProvider, 0x2acad808, 0xb2d4, 0x452d, 0xa4, 0x07, 0x91, 0xff, 0x1a, 0xd1, 0x67,
                         0xb2)
#endif

#ifndef __IGridProvider_INTERFACE_DEFINED__
#define __IGridProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("b17d6187-0907-464b-a168-0ef17a1572b1")
IGridProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetItem (int row, int column, IRawElementProviderSimple** pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowCount (int* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColumnCount (int* pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (IGridProvider, 0xb17d6187, 0x0907, 0x464b, 0xa1, 0x68, 0x0e, 0xf1, 0x7a, 0x15, 0x72, 0xb1)
#endif

#ifndef __IGridItemProvider_INTERFACE_DEFINED__
#define __IGridItemProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("d02541f1-fb81-4d64-ae32-f520f8a6dbd1")
IGridItemProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE get_Row (int* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Column (int* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowSpan (int* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColumnSpan (int* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContainingGrid (IRawElementProviderSimple * *pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (IGridItemProvider, 0xd02541f1, 0xfb81, 0x4d64, 0xae, 0x32, 0xf5, 0x20, 0xf8, 0xa6, 0xdb, 0xd1)
#endif

#ifndef __ITableProvider_INTERFACE_DEFINED__
#define __ITableProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("9c860395-97b3-490a-b52a-858cc22af166")
ITableProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetRowHeaders (SAFEARRAY * *pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColumnHeaders (SAFEARRAY * *pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowOrColumnMajor (RowOrColumnMajor * pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (ITableProvider, 0x9c860395, 0x97b3, 0x490a, 0xb5, 0x2a, 0x85, 0x8c, 0xc2, 0x2a, 0xf1, 0x66)
#endif

#ifndef __ITableItemProvider_INTERFACE_DEFINED__
#define __ITableItemProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("b9734fa6-771f-4d78-9c90-2517999349cd")
ITableItemProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetRowHeaderItems (SAFEARRAY * *pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColumnHeaderItems (SAFEARRAY * *pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (ITableItemProvider, 0xb9734fa6, 0x771f, 0x4d78, 0x9c, 0x90, 0x25, 0x17, 0x99, 0x93, 0x49, 0xcd)
#endif

#ifndef __IScrollProvider_INTERFACE_DEFINED__
#define __IScrollProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("b38b8077-1fc3-42a5-8cae-d40c2215055a")
IScrollProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Scroll (ScrollAmount horizontalAmount, ScrollAmount verticalAmount) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetScrollPercent (double horizontalPercent, double verticalPercent) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HorizontalScrollPercent (double* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VerticalScrollPercent (double* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HorizontalViewSize (double* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VerticalViewSize (double* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HorizontallyScrollable (BOOL * pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VerticallyScrollable (BOOL * pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (IScrollProvider, 0xb38b8077, 0x1fc3, 0x42a5, 0x8c, 0xae, 0xd4, 0x0c, 0x22, 0x15, 0x05, 0x5a)
#endif

#ifndef __IScrollItemProvider_INTERFACE_DEFINED__
#define __IScrollItemProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("2360c714-4bf1-4b26-ba65-9b21316127eb")
IScrollItemProvider : public IUnknown { virtual HRESULT STDMETHODCALLTYPE ScrollIntoView() = 0; };
GOUGE_UIA_INTERFACE_IDS (IScrollItemProvider, 0x2360c714, 0x4bf1, 0x4b26, 0xba, 0x65, 0x9b, 0x21, 0x31, 0x61, 0x27,
                         0xeb)
#endif

#ifndef __ITransformProvider_INTERFACE_DEFINED__
#define __ITransformProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("6829ddc4-4f91-4ffa-b86f-bd3e2987cb4c")
ITransformProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Move (double x, double y) = 0;
    virtual HRESULT STDMETHODCALLTYPE Resize (double width, double height) = 0;
    virtual HRESULT STDMETHODCALLTYPE Rotate (double degrees) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanMove (BOOL * pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanResize (BOOL * pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanRotate (BOOL * pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (ITransformProvider, 0x6829ddc4, 0x4f91, 0x4ffa, 0xb8, 0x6f, 0xbd, 0x3e, 0x29, 0x87, 0xcb, 0x4c)
#endif

#ifndef __IWindowProvider_INTERFACE_DEFINED__
#define __IWindowProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("987df77b-db06-4d77-8f8a-86a9c3bb90b9")
IWindowProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetVisualState (WindowVisualState state) = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE WaitForInputIdle (int milliseconds, BOOL* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanMaximize (BOOL * pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanMinimize (BOOL * pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsModal (BOOL * pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WindowVisualState (WindowVisualState * pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WindowInteractionState (WindowInteractionState * pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsTopmost (BOOL * pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (IWindowProvider, 0x987df77b, 0xdb06, 0x4d77, 0x8f, 0x8a, 0x86, 0xa9, 0xc3, 0xbb, 0x90, 0xb9)
#endif

#ifndef __ITextRangeProvider_INTERFACE_DEFINED__
#define __ITextRangeProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("5347ad7b-c355-46f8-aff5-909033582f63")
ITextRangeProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Clone (ITextRangeProvider * *pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE Compare (ITextRangeProvider * range, BOOL * pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareEndpoints (TextPatternRangeEndpoint endpoint,
                                                        ITextRangeProvider * targetRange,
                                                        TextPatternRangeEndpoint targetEndpoint, int* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit (TextUnit unit) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAttribute (TEXTATTRIBUTEID attributeId, VARIANT val, BOOL backward,
                                                     ITextRangeProvider * *pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindText (BSTR text, BOOL backward, BOOL ignoreCase,
                                                ITextRangeProvider * *pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributeValue (TEXTATTRIBUTEID attributeId, VARIANT * pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles (SAFEARRAY * *pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement (IRawElementProviderSimple * *pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetText (int maxLength, BSTR* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE Move (TextUnit unit, int count, int* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit (TextPatternRangeEndpoint endpoint, TextUnit unit, int count,
                                                          int* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByRange (TextPatternRangeEndpoint endpoint,
                                                           ITextRangeProvider * targetRange,
                                                           TextPatternRangeEndpoint targetEndpoint) = 0;
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE ScrollIntoView (BOOL alignToTop) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChildren (SAFEARRAY * *pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (ITextRangeProvider, 0x5347ad7b, 0xc355, 0x46f8, 0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58, 0x2f, 0x63)
#endif

#ifndef __ITextProvider_INTERFACE_DEFINED__
#define __ITextProvider_INTERFACE_DEFINED__
MIDL_INTERFACE ("3589c92c-63f3-4367-99bb-ada653b77cf2")
ITextProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetSelection (SAFEARRAY * *pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges (SAFEARRAY * *pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromChild (IRawElementProviderSimple * childElement,
                                                      ITextRangeProvider * *pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromPoint (UiaPoint point, ITextRangeProvider * *pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentRange (ITextRangeProvider * *pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection (SupportedTextSelection * pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (ITextProvider, 0x3589c92c, 0x63f3, 0x4367, 0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c, 0xf2)
#endif

#ifndef __ITextProvider2_INTERFACE_DEFINED__
#define __ITextProvider2_INTERFACE_DEFINED__
MIDL_INTERFACE ("0dc5e6ed-3e16-4bf1-8f9a-a979878bc195")
ITextProvider2 : public ITextProvider
{
    virtual HRESULT STDMETHODCALLTYPE RangeFromAnnotation (IRawElementProviderSimple * annotationElement,
                                                           ITextRangeProvider * *pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCaretRange (BOOL * isActive, ITextRangeProvider * *pRetVal) = 0;
};
GOUGE_UIA_INTERFACE_IDS (ITextProvider2, 0x0dc5e6ed, 0x3e16, 0x4bf1, 0x8f, 0x9a, 0xa9, 0x79, 0x87, 0x8b, 0xc1, 0x95)
#endif

#undef GOUGE_UIA_INTERFACE_IDS

#endif // __cplusplus
