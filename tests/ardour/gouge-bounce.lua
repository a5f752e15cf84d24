-- Ardour side of the Ardour bounce test, run by ardour7-lua in two steps (one process each,
-- because Ardour 7.3 exports nothing from a session loaded after another was closed in the
-- same process):
--   GOUGE_STEP=create  a new session with two stereo tracks, "bass" and "kick", saved empty;
--   GOUGE_STEP=bounce  the two WAV files placed on the tracks (Ardour 7.3's Lua cannot import
--                      audio, so the regions are written into the session file), the plug-in
--                      on the bass track, the kick sent to its sidechain the way Ardour's pin
--                      dialog does it, and two float exports of the session: the plug-in
--                      active ("active.wav"), then deactivated ("deactivated.wav").
-- Everything else comes from the environment (see tests/ardour/ArdourSession.cpp). Lines the
-- test reads start with "gouge:" and separate their words with tabs.

local function setting (name)
	local value = os.getenv (name)
	assert (value and value ~= "", name .. " is not set")
	return value
end

local folder = setting ("GOUGE_SESSION_FOLDER")
local name = folder:match ("([^/]+)/*$") -- Ardour names the interchange folder after the session folder
local rate = tonumber (setting ("GOUGE_SAMPLE_RATE"))
local length = tonumber (setting ("GOUGE_LENGTH"))
local trackNames = { "bass", "kick" }

local function report (...)
	local words = {}
	for _, word in ipairs ({...}) do
		table.insert (words, tostring (word))
	end
	print ("gouge:\t" .. table.concat (words, "\t"))
end

if setting ("GOUGE_STEP") == "create" then
	assert (create_session (folder, name, rate), "Ardour could not create the session")
	report ("backend", AudioEngine:current_backend_name ())
	for _, track in ipairs (trackNames) do
		local list = Session:new_audio_track (2, 2, nil, 1, track, ARDOUR.PresentationInfo.max_order,
		                                      ARDOUR.TrackMode.Normal, true)
		assert (list:size () == 1, "Ardour could not add the " .. track .. " track")
		list = nil
	end
	Session:save_state ("", false, false, false, false, false)
	collectgarbage ()
	close_session ()
	report ("created")
	return
end

-- The regions: each file as two sources (its channels), one whole-file region in the region
-- list and one on the track's playlist, from the session's start, without fades.
local function readFile (path)
	local file = assert (io.open (path, "rb"))
	local data = file:read ("a")
	file:close ()
	return data
end

local function writeFile (path, data)
	local file = assert (io.open (path, "wb"))
	file:write (data)
	file:close ()
end

local audioFolder = folder .. "/interchange/" .. name .. "/audiofiles/"
writeFile (audioFolder .. "bass.wav", readFile (setting ("GOUGE_BASS_WAV")))
writeFile (audioFolder .. "kick.wav", readFile (setting ("GOUGE_KICK_WAV")))

local sessionFile = folder .. "/" .. name .. ".ardour"
local xml = readFile (sessionFile)
local regionLength = Temporal.timecnt_t (length):str ()
local nextId = 900000 -- far above the ids Ardour handed out so far; the counter is moved past ours below

local function takeId ()
	nextId = nextId + 1
	return nextId
end

local function regionXml (track, sourceIds, wholeFile)
	return string.format ('<Region name="%s" muted="0" opaque="1" locked="0" video-locked="0" automatic="0" '
		.. 'whole-file="%d" import="0" external="0" sync-marked="0" left-of-split="0" right-of-split="0" hidden="0" '
		.. 'position-locked="0" valid-transients="0" start="a0" length="%s" sync-position="a0" ancestral-start="a0" '
		.. 'ancestral-length="a0@a0" stretch="1" shift="1" layering-index="0" tags="" id="%d" type="audio" '
		.. 'first-edit="nothing" envelope-active="0" default-fade-in="0" default-fade-out="0" fade-in-active="0" '
		.. 'fade-out-active="0" scale-amplitude="1" polarity-invert="0" fade-before-fx="0" '
		.. 'master-source-0="%d" master-source-1="%d" source-0="%d" source-1="%d" channels="2"/>',
		track, wholeFile and 1 or 0, regionLength, takeId (), sourceIds[1], sourceIds[2], sourceIds[1], sourceIds[2])
end

local function replaceOnce (pattern, replace)
	local count
	xml, count = xml:gsub (pattern, replace, 1)
	assert (count == 1, "the new session file has no match for " .. pattern)
end

local sources, wholeFileRegions = {}, {}
for _, track in ipairs (trackNames) do
	local sourceIds = {}
	for channel = 0, 1 do
		sourceIds[channel + 1] = takeId ()
		table.insert (sources, string.format ('    <Source name="%s.wav" type="audio" flags="" id="%d" take-id="" '
			.. 'natural-position="a0" channel="%d" origin="" gain="1"/>', track, sourceIds[channel + 1], channel))
	end
	table.insert (wholeFileRegions, "    " .. regionXml (track, sourceIds, true))
	local playlistRegion = regionXml (track, sourceIds, false)
	replaceOnce ('(<Playlist [^>]-name="' .. track .. '"[^>]-)/>',
		function (head) return head .. ">\n      " .. playlistRegion .. "\n    </Playlist>" end)
end

local sessionRange = string.format ('    <Location id="%d" name="session" start="a0" end="%s" flags="IsSessionRange" '
	.. 'locked="0" timestamp="0" cue="0"/>', takeId (), Temporal.timepos_t (length):str ())
replaceOnce ("<Sources/>", function () return "<Sources>\n" .. table.concat (sources, "\n") .. "\n  </Sources>" end)
replaceOnce ("<Regions/>", function () return "<Regions>\n" .. table.concat (wholeFileRegions, "\n") .. "\n  </Regions>" end)
replaceOnce ("<Locations/>", function () return "<Locations>\n" .. sessionRange .. "\n  </Locations>" end)
replaceOnce ('id%-counter="%d+"', function () return 'id-counter="' .. (nextId + 1) .. '"' end)
writeFile (sessionFile, xml)

assert (load_session (folder, name), "Ardour could not load the session with the regions")
report ("backend", AudioEngine:current_backend_name ())

local bass = Session:route_by_name ("bass")
local kick = Session:route_by_name ("kick")
assert (not bass:isnil () and not kick:isnil (), "the tracks are missing")
assert (bass:to_track ():playlist ():region_list ():size () == 1, "the bass region did not load")

-- The plug-in, as the plug-in selector adds it: at the top of the bass track's processors.
local pluginType = ARDOUR.PluginType[setting ("GOUGE_PLUGIN_TYPE")]
local processor = ARDOUR.LuaAPI.new_plugin (Session, setting ("GOUGE_PLUGIN_NAME"), pluginType, "")
assert (not processor:isnil (), "Ardour does not know the plug-in " .. setting ("GOUGE_PLUGIN_NAME"))
assert (bass:add_processor_by_index (processor, 0, nil, true) == 0, "Ardour refused the plug-in on the track")
local insert = processor:to_plugininsert ()
local plugin = insert:plugin (0)
report ("plugin", plugin:name (), plugin:get_info ().unique_id)

-- The sidechain as the pin dialog makes it: its "Sidechain" button adds a sidechain input to
-- the insert (unless Ardour added one by itself for a plug-in with sidechain pins), then
-- "sidechain input > kick" adds a pre-fader send on the kick track wired into that input.
report ("sidechain before", insert:has_sidechain () and "yes" or "no")
if not insert:has_sidechain () then
	assert (bass:add_sidechain (processor), "Ardour could not add a sidechain input")
end
local sidechainInput = insert:sidechain_input ()
local send = ARDOUR.LuaAPI.new_send (Session, kick, kick:amp ())
assert (not send:isnil (), "Ardour could not add a send to the kick track")
send:to_send ():set_remove_on_disconnect (true)
local sendOutput = send:to_send ():output ()
local wired = math.min (sendOutput:n_ports ():n_audio (), sidechainInput:n_ports ():n_audio ())
for channel = 0, wired - 1 do
	sendOutput:audio (channel):connect (sidechainInput:audio (channel):name ())
end
report ("sidechain ports", sidechainInput:n_ports ():n_audio (), "send ports", sendOutput:n_ports ():n_audio (), "wired", wired)

-- Only the bass reaches the master bus; the kick is heard through the sidechain alone.
kick:output ():disconnect_all (nil)

-- Ardour's own pin wiring: each plug-in input and the buffer Ardour feeds it (the track's
-- channels first, then the sidechain input's).
local audio = ARDOUR.DataType ("audio")
local inputMap = insert:input_map (0)
for pin = 0, insert:natural_input_streams ():n_audio () - 1 do
	local port = plugin:describe_io_port (audio, true, pin)
	local buffer = inputMap:get (audio, pin)
	report ("pin", pin, buffer == ARDOUR.ChanMapping.Invalid and -1 or buffer, port.is_sidechain and "sidechain" or "main", port.name)
end

-- What Ardour can automate on this insert, as its saved state lists it: an automation list for
-- each plug-in port ("parameter-N") or LV2 patch property ("property-URI") it offers.
Session:save_state ("", false, false, false, false, false)
local saved = readFile (sessionFile)
local insertState = saved:match ('<Processor [^>]-type="' .. setting ("GOUGE_PLUGIN_STATE_TYPE") .. '".-</Processor>') or ""
for list in insertState:gmatch ("<AutomationList [^>]*>") do
	local id = list:match ('automation%-id="([^"]*)"')
	local port = tonumber (id:match ("^parameter%-(%d+)$"))
	report ("automatable", id, port and plugin:parameter_label (port) or "")
end

local function export (exportName)
	local exporter = Session:simple_export ()
	exporter:set_folder (setting ("GOUGE_EXPORT_FOLDER"))
	exporter:set_name (exportName)
	assert (exporter:set_preset (setting ("GOUGE_EXPORT_PRESET")), "the export preset is missing")
	exporter:set_range (0, length)
	assert (exporter:run_export (), "the export of " .. exportName .. " failed")
	exporter = nil
	collectgarbage ()
	report ("exported", exportName)
end

export ("active")

-- Before an export's first sample Ardour rolls the session for its worst latency pre-roll,
-- rounded up to whole cycles; each track starts reading its region when the remaining pre-roll
-- equals its playback latency, so the plug-in hears that difference of silence just before the
-- file (after the export's own pre-roll and the idle cycles, which are whole cycles of silence).
-- Ardour settles the latencies in the background after the routing changes, so they are read
-- once the export has used them.
report ("latency", Session:worst_latency_preroll_buffer_size_ceil (), bass:playback_latency (false),
        Session:get_block_size ())
processor:deactivate ()
export ("deactivated")

-- The script's references go first, so Lua releases what they hold while the session is still
-- open. (The heap corruption that Ardour 7.3 shows when the export objects are freed on CPUs with
-- AVX-512F is its own AVX-512F mixing routine writing past a buffer during the export, whatever
-- the script holds; the driver turns Ardour's AVX-512F routines off.)
inputMap, sidechainInput, sendOutput, send, plugin, insert, processor, bass, kick = nil
collectgarbage ()
close_session ()
report ("closed")
