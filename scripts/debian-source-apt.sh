# shellcheck shell=bash
# Sourced by the scripts that bring Debian source packages (fetch-juce.sh, mingw-libs.sh): apt with a
# private configuration in a folder of their own (one deb-src line, its own lists and downloads), so
# the machine's own apt sources stay untouched.
#   debian_source_apt FOLDER MIRROR SUITE   sets the array apt_opts, to pass to apt-get and apt-cache
debian_source_apt() {
    local folder="$1" mirror="$2" suite="$3"
    mkdir -p "$folder/lists/partial" "$folder/sources.list.d" "$folder/cache/archives/partial"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" > "$folder/sources.list"
    # shellcheck disable=SC2034 # read by the script that sources this one
    apt_opts=(
        -o "Dir::Etc::sourcelist=$folder/sources.list"
        -o "Dir::Etc::sourceparts=$folder/sources.list.d"
        -o "Dir::State::Lists=$folder/lists"
        -o "Dir::Cache=$folder/cache"
        -o "APT::Sandbox::User=root"
    )
}
