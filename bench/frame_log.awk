# Figures from the game's frame log (--frame-log FILE; columns in app/FrameLog.h), printed as
#   late_worst_ms late_p99_ms late_over_2ms timed_frames input_worst_ms input_median_ms presses shown
# Lateness: frames that started at their due time (neither a press nor, after an idle wait, another
# event woke them), start minus due.
# Input to picture: for each frame that read a press, from when the press was first seen (the
# wait's "input" time; a press that came in the last stretch before the frame, unseen, counts
# from 2 ms before the due time, the earliest it can have come unseen) to the present of that
# frame's picture. A press whose frame changed nothing on the screen (a move against the wall, a
# turn of the square piece, a press the game keeps for its next free frame) is counted apart:
# what a later frame shows cannot be told from the gravity's own steps.
#   awk -f bench/frame_log.awk LOG
function sort(a, n,    i, j, t) { for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t } }
function pick(a, n, p) { return n ? a[int(p * (n - 1)) + 1] : 0 }
/^#/ { next }
{
  rows++; frame[rows] = $1; due[rows] = $2; woke[rows] = $3; input[rows] = $4; presses[rows] = $7; present[rows] = $8
  if ($4 == "-" && $5 == "-") { late[++timed] = $3 - $2; if ($3 - $2 > 2) over++ }
}
END {
  for (r = 1; r <= rows; r++) {
    if (presses[r] == 0) continue
    pressed += presses[r]
    seen = (input[r] != "-") ? input[r] : due[r] - 2
    if (present[r] != "-") took[++shown] = present[r] - seen
  }
  sort(late, timed); sort(took, shown)
  printf "%.3f %.3f %d %d %.3f %.3f %d %d\n", pick(late, timed, 1), pick(late, timed, 0.99), over, timed,
         pick(took, shown, 1), pick(took, shown, 0.5), pressed, shown
}
