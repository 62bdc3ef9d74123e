# Sourced by the Windows scripts: `wine_session_start BUILD_DIR` takes the
# Wine environment of a configured cross build tree (its own prefix), starts
# a persistent wineserver and boots the prefix once (creating it on first
# use, about 700 MB), so that each test program starts in a fraction of a
# second instead of waiting for Wine's background processes. The server is
# stopped when the calling script exits.
#
# The prefix's crash debugger is switched off: a test program that faults
# ends at once with its exception code (0xC0000005 for an access violation)
# instead of spending a second or more in a winedbg dump, which matters for
# death tests that fault on purpose. For a backtrace, run the program by hand
# under `BUILD_DIR/wine-run winedbg PROGRAM.exe`.
wine_session_start() {
  local build_dir=$1
  if [ ! -f "$build_dir/wine-env.sh" ]; then
    echo "no $build_dir/wine-env.sh: configure $build_dir with cmake/toolchain-mingw-w64-x86_64.cmake first" >&2
    return 1
  fi
  # shellcheck source=/dev/null
  . "$build_dir/wine-env.sh"
  mkdir -p "$WINEPREFIX"
  # The server outlives this command: it must not hold the caller's output
  # open (a pipe reader would wait for it).
  "$ZEMBRA_WINESERVER" -p </dev/null >>"$build_dir/wineserver.log" 2>&1
  trap wine_session_stop EXIT
  if ! "$ZEMBRA_WINE" wineboot </dev/null >"$build_dir/wineboot.log" 2>&1 ||
     ! "$ZEMBRA_WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
         /v Debugger /d '' /f </dev/null >>"$build_dir/wineboot.log" 2>&1; then
    cat "$build_dir/wineboot.log" >&2
    echo "could not boot the Wine prefix $WINEPREFIX" >&2
    return 1
  fi
}

wine_session_stop() {
  "$ZEMBRA_WINESERVER" -k 2>/dev/null || true
}
