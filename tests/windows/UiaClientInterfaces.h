#pragma once

// The UI Automation client interfaces StandaloneAccessibilityCheck calls, in namespace uia. The
// Windows SDK declares them in UIAutomationClient.h. MinGW-w64's header of that name (version 10, in
// Debian 12) holds only the identifiers, so where it lacks them they are declared here: each interface
// up to the last method the check calls, every earlier method kept as a slot, in the order of
// UIAutomationClient.idl (a COM call reaches a method by its place in the table, not by its name).
#include <windows.h>

#include <ole2.h>
#include <uiautomationclient.h> // not uiautomation.h: MinGW-w64 10's uiautomationcoreapi.h does not compile as C++

#ifdef __IUIAutomation_INTERFACE_DEFINED__

namespace uia
{
using ::IUIAutomation;
using ::IUIAutomationCondition;
using ::IUIAutomationElement;
using ::IUIAutomationElementArray;
using ::IUIAutomationInvokePattern;
using ::IUIAutomationRangeValuePattern;
using ::IUIAutomationTogglePattern;
using ::IUIAutomationTreeWalker;
using ::IUIAutomationValuePattern;
using ::ToggleState;
using ::TreeScope;

inline constexpr TreeScope children = TreeScope_Children;
inline constexpr TreeScope descendants = TreeScope_Descendants;
inline constexpr ToggleState toggleOff = ToggleState_Off;
inline constexpr ToggleState toggleOn = ToggleState_On;
} // namespace uia

#else

#ifndef __MINGW32__
#error "This SDK's UIAutomationClient.h declares no IUIAutomation, and the declarations below are MinGW-w64's only"
#endif

// A method of the table that the check never calls: declared without parameters, only to hold its place.
#define GOUGE_UIA_SLOT(name) virtual HRESULT STDMETHODCALLTYPE name() = 0;

namespace uia
{
enum TreeScope
{
    children = 0x2,
    descendants = 0x4
};

enum ToggleState
{
    toggleOff = 0,
    toggleOn = 1
};

struct IUIAutomationCondition : IUnknown
{
};

struct IUIAutomationElementArray;

struct IUIAutomationElement : IUnknown
{
    GOUGE_UIA_SLOT (SetFocus)
    GOUGE_UIA_SLOT (GetRuntimeId)
    virtual HRESULT STDMETHODCALLTYPE FindFirst (TreeScope scope, IUIAutomationCondition* condition,
                                                 IUIAutomationElement** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAll (TreeScope scope, IUIAutomationCondition* condition,
                                               IUIAutomationElementArray** found) = 0;
    GOUGE_UIA_SLOT (FindFirstBuildCache)
    GOUGE_UIA_SLOT (FindAllBuildCache)
    GOUGE_UIA_SLOT (BuildUpdatedCache)
    GOUGE_UIA_SLOT (GetCurrentPropertyValue)
    GOUGE_UIA_SLOT (GetCurrentPropertyValueEx)
    GOUGE_UIA_SLOT (GetCachedPropertyValue)
    GOUGE_UIA_SLOT (GetCachedPropertyValueEx)
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPatternAs (PATTERNID patternId, REFIID riid, void** pattern) = 0;
    GOUGE_UIA_SLOT (GetCachedPatternAs)
    GOUGE_UIA_SLOT (GetCurrentPattern)
    GOUGE_UIA_SLOT (GetCachedPattern)
    GOUGE_UIA_SLOT (GetCachedParent)
    GOUGE_UIA_SLOT (GetCachedChildren)
    GOUGE_UIA_SLOT (get_CurrentProcessId)
    GOUGE_UIA_SLOT (get_CurrentControlType)
    virtual HRESULT STDMETHODCALLTYPE get_CurrentLocalizedControlType (BSTR* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentName (BSTR* name) = 0;
};

struct IUIAutomationElementArray : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE get_Length (int* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetElement (int index, IUIAutomationElement** element) = 0;
};

struct IUIAutomationTreeWalker : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetParentElement (IUIAutomationElement* element,
                                                        IUIAutomationElement** parent) = 0;
};

struct IUIAutomation : IUnknown
{
    GOUGE_UIA_SLOT (CompareElements)
    GOUGE_UIA_SLOT (CompareRuntimeIds)
    virtual HRESULT STDMETHODCALLTYPE GetRootElement (IUIAutomationElement** root) = 0;
    GOUGE_UIA_SLOT (ElementFromHandle)
    GOUGE_UIA_SLOT (ElementFromPoint)
    GOUGE_UIA_SLOT (GetFocusedElement)
    GOUGE_UIA_SLOT (GetRootElementBuildCache)
    GOUGE_UIA_SLOT (ElementFromHandleBuildCache)
    GOUGE_UIA_SLOT (ElementFromPointBuildCache)
    GOUGE_UIA_SLOT (GetFocusedElementBuildCache)
    GOUGE_UIA_SLOT (CreateTreeWalker)
    GOUGE_UIA_SLOT (get_ControlViewWalker)
    GOUGE_UIA_SLOT (get_ContentViewWalker)
    virtual HRESULT STDMETHODCALLTYPE get_RawViewWalker (IUIAutomationTreeWalker** walker) = 0;
    GOUGE_UIA_SLOT (get_RawViewCondition)
    GOUGE_UIA_SLOT (get_ControlViewCondition)
    GOUGE_UIA_SLOT (get_ContentViewCondition)
    GOUGE_UIA_SLOT (CreateCacheRequest)
    virtual HRESULT STDMETHODCALLTYPE CreateTrueCondition (IUIAutomationCondition** condition) = 0;
    GOUGE_UIA_SLOT (CreateFalseCondition)
    virtual HRESULT STDMETHODCALLTYPE CreatePropertyCondition (PROPERTYID propertyId, VARIANT value,
                                                               IUIAutomationCondition** condition) = 0;
};

struct IUIAutomationValuePattern : IUnknown
{
    GOUGE_UIA_SLOT (SetValue)
    virtual HRESULT STDMETHODCALLTYPE get_CurrentValue (BSTR* value) = 0;
};

struct IUIAutomationRangeValuePattern : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetValue (double value) = 0;
};

struct IUIAutomationTogglePattern : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentToggleState (ToggleState* state) = 0;
};

struct IUIAutomationInvokePattern : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};
} // namespace uia

#undef GOUGE_UIA_SLOT

__CRT_UUID_DECL (uia::IUIAutomation, 0x30cbe57d, 0xd9d0, 0x452a, 0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee)
__CRT_UUID_DECL (uia::IUIAutomationValuePattern, 0xa94cd8b1, 0x0844, 0x4cd6, 0x9d, 0x2d, 0x64, 0x05, 0x37, 0xab, 0x39,
                 0xe9)
__CRT_UUID_DECL (uia::IUIAutomationRangeValuePattern, 0x59213f4f, 0x7346, 0x49e5, 0xb1, 0x20, 0x80, 0x55, 0x59, 0x87,
                 0xa1, 0x48)
__CRT_UUID_DECL (uia::IUIAutomationTogglePattern, 0x94cf8058, 0x9b8d, 0x4ab9, 0x8b, 0xfd, 0x4c, 0xd0, 0xa3, 0x3c, 0x8c,
                 0x70)
__CRT_UUID_DECL (uia::IUIAutomationInvokePattern, 0xfb377fbe, 0x8ea6, 0x46d5, 0x9c, 0x73, 0x64, 0x99, 0x64, 0x2d, 0x30,
                 0x59)

#endif

namespace uia
{
/** CUIAutomation, the client object of every Windows since 7: {ff48dba4-60ef-4201-aa87-54103eef594e}. */
inline constexpr CLSID automationClass = {0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
} // namespace uia
