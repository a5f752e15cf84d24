#include "base/EditorDisplay.h"

#include <windows.h>

#include <d3d11.h>

namespace gouge::render
{
juce::Result checkEditorCanBeDrawn()
{
    // The graphics card's device, else WARP, Windows' software device, which every desktop session has.
    for (const auto driver : {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP})
    {
        ID3D11Device* device = nullptr;
        const auto result = D3D11CreateDevice (nullptr, driver, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0,
                                               D3D11_SDK_VERSION, &device, nullptr, nullptr);
        if (device != nullptr)
            device->Release();
        if (SUCCEEDED (result))
            return juce::Result::ok();
    }
    return juce::Result::fail ("this session has no display to draw the editor on (Direct3D 11 is not available)");
}
} // namespace gouge::render
