#!/usr/bin/python3
# An engine program between the tournament and a real engine, for tests:
# every line is passed on both ways, and on request
#   --record FILE   appends each line received from the tournament to FILE,
#                   and "thought <ms>" for each move: the time from the last
#                   line that asked for one ("go", "go ...", a move) to the
#                   move written back;
#   --delay MS      holds each move ("move ...", "bestmove ...") MS ms;
#   --flood N       writes N comment lines a second for as long as it runs;
#   --long-line MB  writes MB megabytes without a line feed (then one line
#                   feed) before its first move;
#   --resign-after N  writes "resign" right after the engine's Nth move.
# The real engine and its arguments follow "--".
import re, subprocess, sys, threading, time

args = sys.argv[1:]
split = args.index("--")
options, engine = args[:split], args[split + 1:]
settings = {"--record": None, "--delay": "0", "--flood": "0", "--long-line": "0", "--resign-after": "0"}
for i in range(0, len(options), 2):
    settings[options[i]] = options[i + 1]
delay = int(settings["--delay"]) / 1000.0
flood = int(settings["--flood"])
long_line = int(settings["--long-line"])
resign_after = int(settings["--resign-after"])
record = open(settings["--record"], "a", buffering=1) if settings["--record"] else None

out_lock = threading.Lock()
last_asked = time.monotonic()
ASKS = re.compile(r"go( .*)?|[a-h][1-8][a-h][1-8][qrbn]?")


def write(text):
    with out_lock:
        sys.stdout.buffer.write(text)
        sys.stdout.buffer.flush()


def from_engine(child):
    global long_line
    moves = 0
    for raw in child.stdout:
        line = raw.decode("latin-1").rstrip("\r\n")
        if line.startswith("move ") or line.startswith("bestmove "):
            time.sleep(delay)
            if long_line:
                chunk = b"x" * (1 << 20)
                for _ in range(long_line):
                    write(chunk)
                write(b"\n")
                long_line = 0
            write((line + "\n").encode("latin-1"))
            if record:
                record.write("thought %d\n" % round((time.monotonic() - last_asked) * 1000))
            moves += 1
            if moves == resign_after:
                write(b"resign\n")
        else:
            write((line + "\n").encode("latin-1"))


def flooding():
    per_burst = max(1, flood // 100)
    count = 0
    while True:
        burst = "".join("# flood line %d of a busy engine\n" % (count + i) for i in range(per_burst))
        count += per_burst
        write(burst.encode())
        time.sleep(0.01)


child = subprocess.Popen(engine, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
threading.Thread(target=from_engine, args=(child,), daemon=True).start()
if flood:
    threading.Thread(target=flooding, daemon=True).start()
for raw in sys.stdin:
    line = raw.rstrip("\r\n")
    if ASKS.fullmatch(line):
        last_asked = time.monotonic()
    if record:
        record.write(line + "\n")
    try:
        child.stdin.write((line + "\n").encode())
        child.stdin.flush()
    except BrokenPipeError:
        break
    if line == "quit":
        break
try:
    child.wait(timeout=2)
except subprocess.TimeoutExpired:
    child.kill()
