/*
 * Takes the headless front end's own options out of the launcher command line, and formats results
 * for scripts: exit statuses, and the folder status as text or JSON. ReadHeadlessOptions walks the
 * split arguments once and records the text span of each option it consumes. It then picks one
 * action, with any error winning, and rebuilds the launcher's command line from the raw text
 * between the cut spans.
 */
#include "Options.h"

#include <vector>

#include "app/Launcher.h"
#include "engine/AsciiCase.h"
#include "engine/CommandLine.h"
#include "ui/headless/HeadlessToolkit.h"

namespace kolv2::ui {

HeadlessOptions ReadHeadlessOptions(std::string_view commandLine) {
  HeadlessOptions options;
  // Each argument carries its value and its start offset in `commandLine`, so cuts work on the raw
  // text and leave the quoting of kept arguments intact.
  const std::vector<CommandLineArgument> arguments = SplitCommandLineWithPlaces(commandLine);
  // The places of the options, each with the blanks after it, to be cut from the text.
  std::vector<std::pair<size_t, size_t>> cut;
  bool help = false;
  bool version = false;
  bool status = false;
  bool launcherWords = false;
  std::string format;
  auto fail = [&](std::string error) {
    if (options.error.empty()) options.error = std::move(error);
  };
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& value = arguments[i].value;
    const size_t begin = arguments[i].begin;
    auto cutThrough = [&](size_t last) {
      // A cut runs from this argument's start to the start of the argument after `last`, or to the
      // end of the text. Example: in "--dry-run  -kolvdev" the cut is [0, 11), which takes both
      // blanks.
      cut.emplace_back(begin, last + 1 < arguments.size() ? arguments[last + 1].begin : commandLine.size());
    };
    // Nothing after a bare -- is scanned, so even --status there passes to the launcher. It counts
    // as launcher words only if something follows.
    if (value == "--") {
      cutThrough(i);
      launcherWords = launcherWords || i + 1 < arguments.size();
      break;
    }
    // A -- word is an option even after launcher words. The flag options reject any =value, so
    // "--help=x" is reported as an unknown option.
    if (value.rfind("--", 0) == 0) {
      const size_t equals = value.find('=');
      const std::string name = value.substr(0, equals);
      size_t last = i;
      if (name == "--help" && equals == std::string::npos) {
        help = true;
      } else if (name == "--version" && equals == std::string::npos) {
        version = true;
      } else if (name == "--status" && equals == std::string::npos) {
        status = true;
      } else if (name == "--dry-run" && equals == std::string::npos) {
        options.dryRun = true;
      } else if (name == "--format") {
        if (equals != std::string::npos) {
          format = value.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
          // The separate form takes the next argument as the value whatever it looks like, and the
          // cut covers both.
          format = arguments[++last].value;
        } else {
          fail("option --format needs a value: --format=text or --format=json");
        }
      } else {
        fail("unknown option " + value);
      }
      cutThrough(last);
      i = last;
      continue;
    }
    if (!launcherWords && value.size() > 0 && value[0] == '-') {
      if (value == "-h") {
        help = true;
        cutThrough(i);
        continue;
      }
      if (value == "-V") {
        version = true;
        cutThrough(i);
        continue;
      }
      // The developer switch matches after trimming and lower-casing, and stays as a launcher
      // word. Any other dash word is an error and is not cut.
      if (LowerAscii(TrimBlanks(value)) != kDeveloperSwitch) {
        fail("unknown option " + value + " (game arguments that begin with - go after --)");
        continue;
      }
    }
    launcherWords = true;
  }

  if (!format.empty() && format != "text" && format != "json")
    fail("unknown format " + format + ": --format=text or --format=json");
  if (!format.empty() && !status) fail("--format goes with --status only");
  if (status && (options.dryRun || launcherWords)) fail("--status takes no script options and no launcher arguments");

  // Precedence: any error, then help, version, status. With none of these, the action keeps the
  // default from HeadlessOptions.
  if (!options.error.empty()) {
    options.action = HeadlessOptions::Action::UsageError;
  } else if (help) {
    options.action = HeadlessOptions::Action::Help;
  } else if (version) {
    options.action = HeadlessOptions::Action::Version;
  } else if (status) {
    options.action = HeadlessOptions::Action::Status;
    options.json = format == "json";
  }
  // The launcher's command line as given, each option and the blanks after it taken out.
  size_t from = 0;
  // Cuts are recorded in increasing position, so copying the gaps in turn rebuilds the rest:
  // "--dry-run  -kolvdev" with cut [0, 11) leaves "-kolvdev".
  for (const auto& [begin, end] : cut) {
    options.commandLine.append(commandLine.substr(from, begin - from));
    from = end;
  }
  options.commandLine.append(commandLine.substr(from));
  // A lone argument left, quoted only for the blanks around it, goes as it is, the way a lone
  // argument goes without options: " -kolvdev " stays the developer switch.
  const std::vector<std::string> left = SplitCommandLine(options.commandLine);
  // Example: cutting --dry-run from --dry-run " -kolvdev " leaves the split value " -kolvdev ",
  // blanks kept and quotes gone, since the trimmed word needs no quoting.
  if (!cut.empty() && left.size() == 1) {
    const std::string inner = TrimBlanks(left[0]);
    if (!inner.empty() && QuoteArgument(inner) == inner) options.commandLine = left[0];
  }
  return options;
}

}  // namespace kolv2::ui

namespace kolv2::ui {
namespace {

// A JSON string: quotes, backslashes and control characters escaped; a byte that is not part
// of valid UTF-8 becomes U+FFFD, so the text is always valid JSON.
std::string JsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '"' || byte == '\\') {
      json += '\\';
      json += static_cast<char>(byte);
      ++i;
    } else if (byte < 0x20 || byte == 0x7f) {
      json += "\\u00";
      json += kHex[byte >> 4];
      json += kHex[byte & 0xf];
      ++i;
    } else if (byte < 0x80) {
      json += static_cast<char>(byte);
      ++i;
    } else {
      // The length of a well-formed sequence that starts here, or 0.
      size_t length = byte >= 0xc2 && byte <= 0xdf   ? 2
                      : byte >= 0xe0 && byte <= 0xef ? 3
                      : byte >= 0xf0 && byte <= 0xf4 ? 4
                                                     : 0;
      for (size_t k = 1; k < length; ++k) {
        const auto next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        // The narrower second-byte ranges reject overlong forms after E0 and F0, surrogates after
        // ED and code points above U+10FFFF after F4; a sequence cut off at the end reads 0 and
        // fails too.
        if (k == 1 && byte == 0xe0) low = 0xa0;
        if (k == 1 && byte == 0xed) high = 0x9f;
        if (k == 1 && byte == 0xf0) low = 0x90;
        if (k == 1 && byte == 0xf4) high = 0x8f;
        if (next < low || next > high) length = 0;
      }
      if (length == 0) {
        json += "\\ufffd";
        ++i;
      } else {
        json.append(text.substr(i, length));
        i += length;
      }
    }
  }
  return json + "\"";
}

std::string_view GameWord(PreparedFor game) {
  switch (game) {
    case PreparedFor::Modification: return "modification";
    case PreparedFor::Plain: return "plain";
    case PreparedFor::Mixed: break;
  }
  return "mixed";
}

}  // namespace

// Checked in order of precedence: a missing game outranks a locked folder, which outranks failed
// steps, bad input lines and unwritten output.
int RunExitStatus(const RunOutcome& outcome, int badLines, bool outputWritten) {
  if (outcome.gameMissing) return kExitGameNotFound;
  if (outcome.folderLocked) return kExitFolderLocked;
  if (outcome.failureBoxes > 0 || outcome.failedStarts > 0) return kExitStepFailed;
  if (badLines > 0) return kExitBadInput;
  if (!outputWritten) return kExitOutputFailed;
  return kExitFine;
}

std::string StatusText(const FolderStatus& status, bool json) {
  struct Group {
    std::string_view game;
    const std::vector<std::string>& names;
  };
  const Group groups[] = {{"modification", status.outOfPlaceForModification}, {"plain", status.outOfPlaceForPlain}};
  std::string text;
  if (json) {
    text = "{\"prepared_for\":\"" + std::string(GameWord(status.game)) + "\",\"out_of_place\":[";
    bool first = true;
    for (const Group& group : groups) {
      for (const std::string& name : group.names) {
        // A comma goes before every entry but the first across both groups, so the array stays
        // valid when either group is empty.
        text += first ? "" : ",";
        text += "{\"name\":" + JsonString(name) + ",\"for\":\"" + std::string(group.game) + "\"}";
        first = false;
      }
    }
    return text + "]}\n";
  }
  text = "prepared for: " + std::string(GameWord(status.game)) + "\n";
  for (const Group& group : groups)
    for (const std::string& name : group.names)
      text += "out of place for " + std::string(group.game) + ": " + OneLine(name) + "\n";
  return text;
}

}  // namespace kolv2::ui
