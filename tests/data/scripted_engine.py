#!/usr/bin/python3
# An xboard engine for tests that plays a game given in advance: the file
# named by its last argument holds the game's moves in coordinates, one a
# line, both sides' in order. "go", or a move of the opponent, is answered
# at once with the game's next move; past the end of the game it resigns.
# A line may go on with "|" and lines the engine writes right after that
# move (several separated by "|"), such as "f6g8|1/2-1/2 {Draw}"; the move
# "-" is none: the engine writes only the lines after it, and so stops
# playing (a "-" alone: it falls silent).
# Options before the file:
#   --record FILE  appends each "time" line received to FILE, and "thought
#                  <ms>" for each move: the time from the line that asked
#                  for it to the move written;
#   --flood MB     writes MB megabytes of chatter (comments, thinking lines,
#                  blank lines) before each move and as much after it.
#   --startup MS   answers "protover" with done=0 and only MS ms later
#                  (reading nothing meanwhile) with its features and done=1.
#   --features LIST  the features it sends (comma-separated) in place of
#                  "ping=1 done=1"; with usermove=1 among them it takes the
#                  opponent's moves only as "usermove MOVE", and a bare move
#                  gets "Error (unknown command): MOVE".
#   --pong-delay MS  answers its first "ping" only MS ms later (reading
#                  nothing meanwhile).
#   --argv FILE    writes the arguments after the game file to FILE, one a
#                  line, each between "[" and "]".
import sys, time

args = sys.argv[1:]
settings = {"--record": None, "--flood": "0", "--startup": "0", "--features": "ping=1,done=1", "--pong-delay": "0",
            "--argv": None}
while args[0] in settings:
    settings[args[0]], args = args[1], args[2:]
if settings["--argv"]:
    with open(settings["--argv"], "w") as argv:
        argv.write("".join("[%s]\n" % arg for arg in args[1:]))
flood = int(settings["--flood"])
startup = int(settings["--startup"]) / 1000.0
features = settings["--features"].split(",")
move_prefix = "usermove " if "usermove=1" in features else ""
pong_delay = int(settings["--pong-delay"]) / 1000.0
record = open(settings["--record"], "a", buffering=1) if settings["--record"] else None
with open(args[0]) as game:
    plies = [line.strip().split("|") for line in game if line.strip()]
moves = [ply[0] for ply in plies]
played = 0
chatter = "".join("# chatter %d\n%d 0 0 %d e2e4\n\n" % (i, i % 30 + 1, i) for i in range(2000)).encode()


def out(text):
    sys.stdout.buffer.write(text)
    sys.stdout.buffer.flush()


def flooding():
    for _ in range(-(-flood * (1 << 20) // len(chatter))):  # none without --flood
        out(chatter)


def play(asked):
    global played
    if played >= len(moves):
        out(b"resign\n")
        return
    if moves[played] != "-":
        flooding()
        out(("move %s\n" % moves[played]).encode())
        if record:
            record.write("thought %d\n" % round((time.monotonic() - asked) * 1000))
        flooding()
    for line in plies[played][1:]:
        out((line + "\n").encode())
    played += 1


for raw in sys.stdin:
    asked = time.monotonic()
    line = raw.strip()
    if record and line.startswith("time "):
        record.write(line + "\n")
    if line == "quit":
        break
    if line.startswith("protover"):
        if startup:
            out(b"feature done=0\n")
            time.sleep(startup)
        out(("feature %s\n" % " ".join(features)).encode())
    elif line.startswith("ping"):
        time.sleep(pong_delay)
        pong_delay = 0
        out(("pong %s\n" % line.split()[1]).encode())
    elif line == "new":
        played = 0
    elif line == "go":
        play(asked)
    elif played < len(moves) and line == move_prefix + moves[played]:
        played += 1
        play(asked)
    elif played < len(moves) and line == moves[played]:  # bare, but usermove was asked for
        out(("Error (unknown command): %s\n" % line).encode())
