# Sourced by the project's shell scripts before they do anything: with -h or --help as their
# first argument they print their opening comment, which is their usage, and stop. (Only the
# first: scripts/with-pulse.sh ctest --help runs ctest --help.)
case ${1:-} in
-h | --help)
    sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"
    exit 0
    ;;
esac
