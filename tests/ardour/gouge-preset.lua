-- Ardour side of the Ardour preset test, run by ardour7-lua: a new session with one stereo track
-- and the LV2 on it; its parameters (Ardour's controls for the plug-in's patch properties) set and
-- saved as an Ardour preset; then changed and the preset loaded, once after the changes reached
-- the plug-in and once right after they were made. After each load the plug-in's state is saved
-- as a preset too, so the test can read what the plug-in holds, and Ardour's controls are printed.
-- Lines the test reads start with "gouge:" and separate their words with tabs.

local function setting (name)
	local value = os.getenv (name)
	assert (value and value ~= "", name .. " is not set")
	return value
end

local function report (...)
	local words = {}
	for _, word in ipairs ({...}) do
		table.insert (words, tostring (word))
	end
	print ("gouge:\t" .. table.concat (words, "\t"))
end

local folder = setting ("GOUGE_SESSION_FOLDER")
assert (create_session (folder, folder:match ("([^/]+)/*$"), 48000), "Ardour could not create the session")
local list = Session:new_audio_track (2, 2, nil, 1, "bass", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert (list:size () == 1, "Ardour could not add the track")
local track = list:front ()
list = nil

local processor = ARDOUR.LuaAPI.new_plugin (Session, setting ("GOUGE_PLUGIN_NAME"), ARDOUR.PluginType.LV2, "")
assert (not processor:isnil (), "Ardour does not know the plug-in")
assert (track:add_processor_by_index (processor, 0, nil, true) == 0, "Ardour refused the plug-in on the track")
local insert = processor:to_plugininsert ()
local plugin = insert:plugin (0)

-- Ardour's control of each patch property, by the property's parameter ID.
local automatable = processor:to_automatable ()
local controls = {}
for parameter in automatable:all_automatable_params ():iter () do
	local control = automatable:automation_control (parameter, false)
	local id = not control:isnil () and control:name ():match ("^property%-.*:(%w+)$")
	if id then
		controls[id] = control
	end
end

-- The engine runs its cycles on its own thread: a change made here reaches the plug-in at the next.
local function letTheEngineRun ()
	ARDOUR.LuaAPI.usleep (300000)
end

local function set (values)
	for id, value in pairs (values) do
		assert (controls[id], "Ardour has no control for " .. id)
		controls[id]:set_value (value, PBD.GroupControlDisposition.NoGroup)
	end
end

local function showAndKeep (step)
	for id, control in pairs (controls) do
		report ("shown", step, id, control:get_value ())
	end
	local record = plugin:save_preset (step)
	report ("preset", step, record.uri)
end

local saved = { amount = 90, release = 50, mix = 70, outputTrim = -3 }
local changes = { amount = 100, scGain = 12, attack = 1, release = 40, lowFreq = 200, highFreq = 2000, smooth = 80,
                  mix = 50, outputTrim = -6 }

set (saved)
letTheEngineRun ()
showAndKeep ("saved")

set (changes)
letTheEngineRun ()
assert (plugin:load_preset (plugin:preset_by_label ("saved")), "Ardour could not load the preset")
letTheEngineRun ()
showAndKeep ("loaded")

set (changes)
assert (plugin:load_preset (plugin:preset_by_label ("saved")), "Ardour could not load the preset")
letTheEngineRun ()
showAndKeep ("loaded-right-after-changes")

-- Every reference goes before closing (see gouge-bounce.lua).
controls, automatable, plugin, insert, processor, track = nil
collectgarbage ()
close_session ()
report ("closed")
