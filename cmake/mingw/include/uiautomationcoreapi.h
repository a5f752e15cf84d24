// The Windows lane's uiautomationcoreapi.h: MinGW-w64 10's names a parameter of
// UiaRaiseAutomationPropertyChangedEvent "new", which is a keyword in C++. Spell that word differently
// while MinGW's header is read (parameter names are not part of the function's type, so the declaration
// is unchanged), then restore whatever "new" meant before.
#pragma once

#include <uiautomationcore.h>

#pragma push_macro("new")
#undef new
#define new newValue
#include_next <uiautomationcoreapi.h>
#undef new
#pragma pop_macro("new")
