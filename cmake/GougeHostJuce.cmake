# JUCE compiled once as a plug-in host (VST3 hosting on), for the test and tool
# programs that load the built bundle the way a DAW does.
if (NOT TARGET gouge_host_juce)
    add_library (gouge_host_juce STATIC)
    target_link_libraries (gouge_host_juce
        PRIVATE
            juce::juce_audio_utils
            juce::juce_audio_processors
            gouge_codecs
        PUBLIC
            juce::juce_recommended_config_flags)
    if (TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        # JUCE adds the image codecs only to its own app and plug-in targets.
        target_link_libraries (gouge_host_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif ()
    target_compile_definitions (gouge_host_juce
        PUBLIC
            JUCE_PLUGINHOST_VST3=1
            JUCE_PLUGINHOST_LV2=0
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=0
            JUCE_STANDALONE_APPLICATION=1
            JUCE_MODAL_LOOPS_PERMITTED=1)
    target_include_directories (gouge_host_juce INTERFACE
        $<TARGET_PROPERTY:gouge_host_juce,INCLUDE_DIRECTORIES>)
    target_compile_definitions (gouge_host_juce INTERFACE
        $<TARGET_PROPERTY:gouge_host_juce,COMPILE_DEFINITIONS>)
endif ()
