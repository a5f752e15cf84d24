#pragma once

#include "cli/RenderOptions.h"
#include "run/FileRenderInput.h"

class VornikGougeProcessor;

namespace gouge::render
{
/** The comment lines ('#') that open a --stats summary, so that a batch of them
   can be told apart and each one rendered again: the build, both input files
   with their lengths, the preset and every setting as the options that give it.
 */
juce::String describeProvenance (const RenderOptions& options, const FileRenderInput& input,
                                 const VornikGougeProcessor& processor);
} // namespace gouge::render
