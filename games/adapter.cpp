#include "games/adapter.h"

#include <algorithm>

#include "base/console.h"
#include "games/tourneygame.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

int ReadNumber(const clsString& text) { return zorbbase::TextToInt(text.CharAt(0)); }

// Index of the first c at or after from, or the length when there is none.
int FindChar(const clsString& text, char c, int from) {
  int i = from;
  while (i < text.GetLength() && text.data[i] != c) ++i;
  return i;
}

clsString Number(int64_t value) { return clsString(value); }

}  // namespace

bool IsWord(const clsString& word, const char* expected) {
  return zorbbase::CompareNoCase(word.CharAt(0), expected) == 0;
}

clsLineWords SplitFirstWord(const clsString& line) {
  clsLineWords words;
  const int blank = FindChar(line, ' ', 0);
  words.word = line.Mid(0, blank);
  words.rest = line.Tail(blank + 1);
  return words;
}

clsString LowerCase(const clsString& text) {
  clsString lower(text);
  for (int i = 0; i < lower.GetLength(); ++i) {
    if (lower.data[i] >= 'A' && lower.data[i] <= 'Z') lower.data[i] = static_cast<char>(lower.data[i] + 32);
  }
  return lower;
}

bool IsChatter(const char* line, int length) {
  int start = 0;
  while (start < length && (line[start] == ' ' || line[start] == '\t' || line[start] == '\r')) ++start;
  int end = start;
  while (end < length && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
  const char* word = line + start;
  const int size = end - start;
  if (size == 0 || word[0] == '#') return true;
  if (size == 4 && zorbbase::CompareBytesNoCase(word, "info", 4) == 0) return true;
  return std::all_of(word, word + size, [](char c) { return c >= '0' && c <= '9'; });
}

clsString LevelBaseText(int32_t ms) {
  const int64_t seconds = std::max<int64_t>((int64_t{ms} + 999) / 1000, 1);
  clsString text = Number(seconds / 60);
  if (seconds % 60 != 0) text = text + ":" + clsString(static_cast<int32_t>(seconds % 60), 2);
  return text;
}

clsEngineInterface::clsEngineInterface(const clsString& engineName, clsTourneyGame* owner)
    : game(owner), name(engineName) {}

void clsEngineInterface::Log(const clsString& text) {
  if (game != nullptr) {
    game->LogEngineLine(side, text);
  } else {
    zorbbase::Say(clsString("# =====>\t") + name + ":\t" + text);
  }
}

void clsEngineInterface::Handshake() {
  ready = false;
  if (protocol == kXboard) {
    pingSupported = pongAwaited = featuresDone = featuresPending = userMoveCommand = false;
    WriteLine("xboard");
    WriteLine("protover 2");
    handshakeSentMs = lastLineSentMs;
  } else if (protocol == kUci) {
    WriteLine("uci");
    handshakeSentMs = lastLineSentMs;
  }
}

// An engine that has sent done=0 or done=1 is waited for up to the start-up
// limit, and one with a ping out until it answers (within that limit), so
// that the clocks start only once it is ready.
clsEngineInterface::Startup clsEngineInterface::StartupAt(int64_t nowMs) {
  if (ready) return Startup::kReady;
  const bool featureWait = OnFeatureWait();
  if (nowMs - handshakeSentMs < (featureWait ? kFeatureWaitMs : kStartupLimitMs)) return Startup::kWaiting;
  // An engine that never speaks of done (protocol 1 knows no features) is
  // taken as started.
  if (featureWait) {
    featuresDone = true;
    ready = true;
    return Startup::kReady;
  }
  return Startup::kOut;
}

void clsEngineInterface::NewGame() {
  moveList = clsString();
  plies = 0;
  if (protocol == kXboard) {
    WriteLine("new");
    WriteLine("post");
    WriteLine(clsString("level ") + Number(periodMoves) + " " + LevelBaseText(ownTimeMs) + " " +
              Number(ownIncrementMs / 1000));
  } else if (protocol == kUci) {
    WriteLine("ucinewgame");
    WriteLine("position startpos");
    Sync();
  }
}

void clsEngineInterface::SendClocks() {
  WriteLine(clsString("time ") + Number(ownTimeMs / 10));
  WriteLine(clsString("otim ") + Number(opponentTimeMs / 10));
}

void clsEngineInterface::Go() {
  if (protocol == kUci) {
    const bool white = side == 0;
    const int32_t w = white ? ownTimeMs : opponentTimeMs;
    const int32_t b = white ? opponentTimeMs : ownTimeMs;
    const int32_t wi = white ? ownIncrementMs : opponentIncrementMs;
    const int32_t bi = white ? opponentIncrementMs : ownIncrementMs;
    clsString line = clsString("go wtime ") + Number(w) + " btime " + Number(b) + " winc " + Number(wi) +
                     " binc " + Number(bi);
    // At this engine's turn it has played plies / 2 moves.
    if (periodMoves > 0) line = line + " movestogo " + Number(periodMoves - (plies / 2) % periodMoves);
    WriteLine(line);
  } else if (protocol == kXboard) {
    SendClocks();
    WriteLine("go");
  }
  turnSentMs = lastLineSentMs;
}

void clsEngineInterface::SendMove(const clsString& move, int32_t moverSide) {
  moveList.Append(move).Append(" ", 1);
  ++plies;
  if (moverSide == side) return;
  if (protocol == kXboard) {
    SendClocks();
    WriteLine(userMoveCommand ? clsString("usermove ") + move : move);
    turnSentMs = lastLineSentMs;
  } else if (protocol == kUci) {
    clsString line("position startpos");
    if (moveList.HasText()) line = line + " moves " + moveList;
    WriteLine(line);
    Go();
  }
}

void clsEngineInterface::Sync() {
  ready = false;
  if (protocol == kXboard) {
    if (pingSupported) {
      ++pingCounter;
      pongAwaited = true;
      WriteLine(clsString("ping ") + Number(pingCounter));
    } else {
      ready = true;
    }
  } else if (protocol == kUci) {
    WriteLine("isready");
  }
}

void clsEngineInterface::Quit() {
  WriteLine("quit");
  ready = false;
}

clsString clsEngineInterface::ParseReply(const clsString& line) {
  if (!line.HasText()) return clsString();
  const clsLineWords words = SplitFirstWord(line);
  if (protocol == kUci) return ParseUciReply(words);
  if (protocol == kXboard) return ParseXboardReply(words);
  return clsString();
}

clsString clsEngineInterface::ParseUciReply(const clsLineWords& words) {
  if (IsWord(words.word, "readyok")) {
    ready = true;
  } else if (IsWord(words.word, "uciok")) {
    Sync();  // ready at the answer to "isready"
  } else if (IsWord(words.word, "bestmove")) {
    return clsString("move ") + LowerCase(words.rest);
  }
  return clsString();
}

clsString clsEngineInterface::ParseXboardReply(const clsLineWords& words) {
  const clsString& word = words.word;
  if (IsWord(word, "pong")) {
    if (ReadNumber(words.rest) == pingCounter) pongAwaited = false;
    ready = FeaturesSettled();
  } else if (IsWord(word, "move")) {
    return clsString("move ") + LowerCase(words.rest);
  } else if (IsWord(word, "feature")) {
    ParseFeatures(words.rest);
  } else if (IsWord(word, "resign")) {
    return clsString("resign");
  } else if (word.GetLength() >= 2 && word.data[0] >= '0' && word.data[0] <= '9' &&
             (word.data[1] == '-' || word.data[1] == '/')) {
    return clsString("result ") + word;
  }
  return clsString();
}

// name=value pairs: a name runs to the next "=", its value to the next
// blank, or a value in double quotes (kept with them) to its closing quote,
// blanks and all, so that a string never swallows the names after it. The
// engine is ready once it has sent done=1 and answered the ping that ping=1
// brings. Of the features that change what is sent, usermove is followed
// and san=1 is refused.
void clsEngineInterface::ParseFeatures(const clsString& text) {
  pingSupported = false;
  const int length = text.GetLength();
  int pos = 0;
  while (pos < length) {
    const int eq = FindChar(text, '=', pos);
    const clsString featureName = text.Mid(pos, eq - pos);
    clsString value;
    if (eq >= length) {
      pos = length;
    } else {
      const bool quoted = eq + 1 < length && text.data[eq + 1] == '"';
      const int end = quoted ? std::min(FindChar(text, '"', eq + 2) + 1, length) : FindChar(text, ' ', eq + 1);
      value = text.Mid(eq + 1, end - eq - 1);
      pos = end;
      while (pos < length && text.data[pos] == ' ') ++pos;
    }
    if (!featureName.HasText()) continue;
    features.Put(featureName, value, false);
    if (IsWord(featureName, "done")) {
      ParseDone(value);
    } else if (IsWord(featureName, "ping")) {
      pingSupported = ReadNumber(value) != 0;
    } else if (IsWord(featureName, "usermove")) {
      userMoveCommand = ReadNumber(value) != 0;
    } else if (IsWord(featureName, "san") && ReadNumber(value) != 0) {
      WriteLine("rejected san");  // moves stay in coordinates
    }
  }
  if (pingSupported) Sync();
  ready = FeaturesSettled();
}

// done=0: the engine asks to be waited for until its done=1, up to the
// start-up limit.
void clsEngineInterface::ParseDone(const clsString& value) {
  featuresDone = ReadNumber(value) != 0;
  featuresPending = !featuresDone;
}

}  // namespace zrbChess
