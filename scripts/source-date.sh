# Sourced by the scripts: the time of the last commit stands for the build's
# (SOURCE_DATE_EPOCH, read by the linker and the zip), so that two builds of
# one commit give the same bytes. A value already set is kept.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && pell_epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH="$pell_epoch"
fi
