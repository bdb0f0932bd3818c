# The X display that Wine draws on, for ./test and ./run (sourced). Without one that answers,
# every Wine program fails in its own obscure way, so the scripts stop here with a message.
#   start_private_display NAME   starts a private Xvfb, exports DISPLAY and sets xpid
#   check_display NAME           fails, with its message, unless $DISPLAY answers
# NAME starts the messages (the calling script's name).

check_display() {
  if ! command -v xdpyinfo >/dev/null; then
    echo "$1: needs xdpyinfo (Debian package x11-utils) to check the X display" >&2
    return 1
  fi
  if ! timeout 10 xdpyinfo >/dev/null 2>&1; then
    echo "$1: the X display $DISPLAY does not answer (xdpyinfo); Wine needs one" >&2
    return 1
  fi
}

start_private_display() {
  local dnum=
  xpid=
  if ! command -v Xvfb >/dev/null; then
    echo "$1: needs Xvfb (Debian package xvfb) for a private X display; Wine needs one" >&2
    exit 1
  fi
  # Xvfb writes its display number once it accepts connections.
  exec 8< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "pid $!")
  read -r -t 20 _ xpid <&8 || true
  read -r -t 20 dnum <&8 || true
  if [ -z "$dnum" ]; then
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    echo "$1: the private X display did not start (Xvfb ended, or gave no display number within 20 s); Wine needs one" >&2
    exit 1
  fi
  export DISPLAY=:$dnum
  check_display "$1" || { kill "$xpid" 2>/dev/null; exit 1; }
}
