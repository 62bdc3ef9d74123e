# Sourced by the Windows scripts: `wine_session_start BUILD_DIR` takes the
# Wine environment of a configured cross build tree (its own prefix), starts
# a persistent wineserver and boots the prefix once (creating it on first
# use, about 700 MB), so that each test program starts in a fraction of a
# second instead of waiting for Wine's background processes. The server is
# stopped when the calling script exits.
wine_session_start() {
  local build_dir=$1
  if [ ! -f "$build_dir/wine-env.sh" ]; then
    echo "no $build_dir/wine-env.sh: configure $build_dir with cmake/toolchain-mingw-w64-x86_64.cmake first" >&2
    return 1
  fi
  # shellcheck source=/dev/null
  . "$build_dir/wine-env.sh"
  mkdir -p "$WINEPREFIX"
  "$ZEMBRA_WINESERVER" -p
  trap wine_session_stop EXIT
  if ! "$ZEMBRA_WINE" wineboot >"$build_dir/wineboot.log" 2>&1; then
    cat "$build_dir/wineboot.log" >&2
    echo "wineboot failed in $WINEPREFIX" >&2
    return 1
  fi
}

wine_session_stop() {
  "$ZEMBRA_WINESERVER" -k 2>/dev/null || true
}
