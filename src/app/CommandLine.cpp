/*
 * Turns the argument list into a Command without opening a file or starting anything. The first
 * argument picks the verb, and that verb's parser then reads the rest through one shared cursor,
 * Args, filling its own options struct. Rules about a single value are checked as it is read.
 * Rules about required or conflicting options wait until the arguments are used up, so options may
 * come in any order. Each refusal is a thrown UsageError, so a caller gets either a complete
 * Command or none. The swarm parser also runs the run parser over the options it passes on.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

namespace hearth::app {

namespace {

// A forward-only cursor over the arguments. It keeps a reference to the vector and hands out
// references to its strings, so the vector must outlive the cursor and stay unchanged while
// parsing goes on.
class Args {
public:
    explicit Args(const std::vector<std::string>& a) : a_(a) {}
    bool done() const { return i_ >= a_.size(); }
    // Has no bounds check of its own: call it only after done() has returned false. The parsers'
    // loops do that for option names, and value() does it for what follows them.
    const std::string& next() { return a_[i_++]; }
    // Takes the next argument as the option's value, whatever it looks like. One that starts with
    // a dash is consumed here too and is not read as an option. The option's name is needed only
    // for the message when the arguments have run out.
    const std::string& value(const std::string& option) {
        if (done()) throw UsageError{"option " + option + " needs a value"};
        return next();
    }

private:
    const std::vector<std::string>& a_;
    std::size_t i_ = 0;
};

// A plain decimal number, all of the text: no sign, no blanks, no hexadecimal, nothing after it, and finite
// (from_chars reads "inf" and "nan", and says out of range for what overflows).
double number(const std::string& option, const std::string& text, bool positive) {
    double d = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [p, ec] = std::from_chars(first, last, d);
    // The emptiness test comes first because text[0] is read next. The dash is tested on the text
    // since "-0" parses to a value that is not below zero and would pass the range test. Comparing
    // p with last refuses trailing text: "1.5s" stops at the "s". With positive set, 0 is refused
    // as well, so --dt 0 fails while --seconds 0 is accepted.
    if (text.empty() || text[0] == '-' || ec != std::errc() || p != last || !std::isfinite(d) ||
        (positive ? d <= 0 : d < 0))
        throw UsageError{"option " + option + " needs a " + (positive ? "positive" : "non-negative") +
                         " number, got '" + text + "'"};
    return d;
}

// Parses the text as a decimal long and requires that all of it was used: "12px" stops at "p" and
// is refused, as are an empty text, a value too large for long and anything below zero. Zero
// passes, and upper limits are left to the callers, which know their option's range.
long wholeNumber(const std::string& option, const std::string& text) {
    long n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || p != text.data() + text.size() || n < 0)
        throw UsageError{"option " + option + " needs a whole number, got '" + text + "'"};
    return n;
}

void parseSize(const std::string& text, RunOptions& o) {
    // Splits at the first "x", so "1280x720" gives "1280" and "720". With "1280x720x2" the second
    // part is "720x2", which wholeNumber refuses. A missing side leaves an empty part, refused in
    // the same way.
    const auto x = text.find('x');
    if (x == std::string::npos) throw UsageError{"option --size needs WIDTHxHEIGHT, got '" + text + "'"};
    long w = 0, h = 0;
    // wholeNumber would quote only the half that failed. Its error is replaced so that the message
    // shows the full text as typed and the expected form.
    try {
        w = wholeNumber("--size", text.substr(0, x));
        h = wholeNumber("--size", text.substr(x + 1));
    } catch (const UsageError&) {
        throw UsageError{"option --size needs WIDTHxHEIGHT in whole pixels, got '" + text + "'"};
    }
    // Checked while the values are still long, so the casts to int below cannot change them. Both
    // sides must lie in 1 to 16384.
    if (w < 1 || h < 1 || w > 16384 || h > 16384) throw UsageError{"option --size is out of range: '" + text + "'"};
    o.width = static_cast<int>(w);
    o.height = static_cast<int>(h);
}

// Reads the arguments after the verb, or the list parseSwarm builds. Known options are compared
// first, then any other text with a leading dash is refused, and only what remains can be the
// game, so a typing error in an option is never taken for a path. A repeated option overwrites its
// earlier value, except --set, which adds an entry each time.
RunOptions parseRun(Args& args) {
    RunOptions o;
    while (!args.done()) {
        const std::string& a = args.next();
        if (a == "--data-dir") o.dataDir = args.value(a);
        else if (a == "--headless") o.headless = true;
        else if (a == "--window") o.window = true;
        else if (a == "--frames") o.frames = wholeNumber(a, args.value(a));
        else if (a == "--seconds") o.seconds = number(a, args.value(a), false);
        else if (a == "--dt") o.dt = number(a, args.value(a), true);
        else if (a == "--size") parseSize(args.value(a), o);
        else if (a == "--log") o.logFile = args.value(a);
        else if (a == "--input") o.inputFile = args.value(a);
        else if (a == "--host") o.hostFile = args.value(a);
        else if (a == "--host-socket") o.hostSocket = args.value(a);
        else if (a == "--profile") o.profileFile = args.value(a);
        else if (a == "--watch") o.watch = true;
        else if (a == "--record") o.recordFile = args.value(a);
        else if (a == "--replay") o.replayFile = args.value(a);
        else if (a == "--automation") {
            const long port = wholeNumber(a, args.value(a));
            // The limit is tested before the narrowing to int. Port 0 passes, and it differs from
            // leaving the option out, which keeps the optional empty.
            if (port > 65535) throw UsageError{"option --automation needs a port up to 65535"};
            o.automationPort = static_cast<int>(port);
        }
        else if (a == "--set") {
            const std::string& kv = args.value(a);
            const auto eq = kv.find('=');
            // The key must not be empty, but the value may be: "volume=" sets an empty value,
            // while "=5" is refused.
            if (eq == std::string::npos || eq == 0) throw UsageError{"option --set needs KEY=VALUE, got '" + kv + "'"};
            // Only the first "=" separates, so "url=a=b" becomes the key "url" with the value
            // "a=b". Entries keep their command-line order, which lets a later one for the same
            // key be applied last.
            o.settings.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        } else if (a == "--debug") {
            const long port = wholeNumber(a, args.value(a));
            if (port > 65535) throw UsageError{"option --debug needs a port number up to 65535"};
            o.debugPort = static_cast<int>(port);
        } else if (a == "--debug-wait") o.debugWait = true;
        else if (!a.empty() && a[0] == '-') throw UsageError{"unknown option " + a};
        else if (o.game.empty()) o.game = a;
        else throw UsageError{"unexpected argument '" + a + "'"};
    }
    // These checks need the whole command line: --debug-wait may stand before --debug, and the
    // game may come last.
    if (o.game.empty()) throw UsageError{"run needs a GAME (package folder, .hpk file or game source folder)"};
    if (o.headless && o.window) throw UsageError{"--headless and --window exclude each other"};
    // Tests whether a port was given, not its number, so --debug 0 together with --debug-wait is
    // accepted.
    if (o.debugWait && !o.debugPort) throw UsageError{"--debug-wait needs --debug PORT"};
    if (!o.recordFile.empty() && !o.replayFile.empty()) throw UsageError{"--record and --replay exclude each other"};
    return o;
}

PackOptions parsePack(Args& args) {
    PackOptions o;
    while (!args.done()) {
        const std::string& a = args.next();
        if (a == "--name") o.name = args.value(a);
        else if (a == "-o" || a == "--output") o.output = args.value(a);
        else if (a == "--sign") o.signKey = args.value(a);
        else if (!a.empty() && a[0] == '-') throw UsageError{"unknown option " + a};
        else if (o.dir.empty()) o.dir = a;
        else throw UsageError{"unexpected argument '" + a + "'"};
    }
    // One message covers all three required parts. The signing key is optional and stays empty
    // without --sign.
    if (o.dir.empty() || o.name.empty() || o.output.empty())
        throw UsageError{"pack needs DIR, --name NAME and -o FILE.bundle"};
    return o;
}

PackageOptions parsePackage(Args& args) {
    PackageOptions o;
    while (!args.done()) {
        const std::string& a = args.next();
        if (a == "-o" || a == "--output") o.output = args.value(a);
        else if (!a.empty() && a[0] == '-') throw UsageError{"unknown option " + a};
        else if (o.source.empty()) o.source = a;
        else throw UsageError{"unexpected argument '" + a + "'"};
    }
    if (o.source.empty() || o.output.empty()) throw UsageError{"package needs GAME_SRC and -o OUT"};
    return o;
}

// The swarm's own options; everything else is a run option for every client, checked here as `run` checks it.
// The folders and the log are each client's own, so they cannot be given for all.
SwarmOptions parseSwarm(Args& args) {
    // Sorts each argument into one of three groups: the swarm's own options, options refused
    // because they belong to one client, and the rest, collected in runArgs in their given order.
    // --seconds is caught among the first, so it ends up in the swarm's own field and not in
    // runArgs.
    SwarmOptions o;
    bool counted = false;
    while (!args.done()) {
        const std::string& a = args.next();
        if (a == "-n") {
            o.clients = wholeNumber(a, args.value(a));
            counted = true;
        } else if (a == "--concurrency") o.concurrency = wholeNumber(a, args.value(a));
        else if (a == "--seconds") o.seconds = number(a, args.value(a), false);
        else if (a == "--dir") o.dir = args.value(a);
        else if (a == "--json") o.jsonFile = args.value(a);
        else if (a == "--data-dir" || a == "--log" || a == "--window" || a == "--automation" || a == "--debug" ||
                 a == "--debug-wait" || a == "--profile")
            throw UsageError{"option " + a + " cannot be given to a swarm: every client has its own"};
        else if (!a.empty() && a[0] == '-') {
            o.runArgs.push_back(a);
            // Options of run that take a value carry it along.
            static const char* const valued[] = {"--frames", "--dt", "--size", "--input", "--host", "--host-socket", "--set"};
            // An option in the table adds two entries, "--dt" and then "0.02" for example, while a
            // plain flag such as --headless adds one. The names in the table differ, so at most
            // one value is consumed per option.
            for (const char* v : valued)
                if (a == v) o.runArgs.push_back(args.value(a));
        } else if (o.game.empty()) o.game = a;
        else throw UsageError{"unexpected argument '" + a + "'"};
    }
    if (o.game.empty()) throw UsageError{"swarm needs a GAME"};
    if (!counted || o.clients < 1) throw UsageError{"swarm needs -n N, one client or more"};
    if (o.clients > 100000) throw UsageError{"option -n is out of range (at most 100000 clients)"};
    // Rebuilds the command line a client's run would get, the game first and then the collected
    // options, and parses it only for the errors it may throw. The result is dropped. An unknown
    // option or a bad value such as --dt 0 is thus refused here, with run's own message, before a
    // swarm is started. The vector is a named local because Args only refers to it.
    std::vector<std::string> check{o.game};
    check.insert(check.end(), o.runArgs.begin(), o.runArgs.end());
    Args runArgs(check);
    parseRun(runArgs);
    return o;
}

// Takes no positional argument, so a bare word is refused just like an unknown option. Without -o
// the default file name from KeygenOptions stays.
KeygenOptions parseKeygen(Args& args) {
    KeygenOptions o;
    while (!args.done()) {
        const std::string& a = args.next();
        if (a == "-o" || a == "--output") o.output = args.value(a);
        else throw UsageError{"unknown option " + a};
    }
    return o;
}

ApiOptions parseApi(Args& args) {
    ApiOptions o;
    while (!args.done()) {
        const std::string& a = args.next();
        if (a == "--format") {
            const std::string& f = args.value(a);
            if (f != "md" && f != "luals") throw UsageError{"option --format needs md or luals, got '" + f + "'"};
            // Set from each --format given, so with a repeated option the last one decides, and
            // "md" after "luals" switches back.
            o.luals = f == "luals";
        } else if (a == "-o" || a == "--output") o.output = args.value(a);
        else throw UsageError{"unknown option " + a};
    }
    return o;
}

} // namespace

// Expects the arguments without the program name, since the first element is read as the verb.
// kind tells which of the option structs was filled; the others keep their defaults. The help and
// version verbs return without looking at what follows them.
Command parseCommandLine(const std::vector<std::string>& argv) {
    Args args(argv);
    Command c;
    if (args.done()) throw UsageError{"no command given"};
    const std::string& verb = args.next();
    if (verb == "--help" || verb == "-h" || verb == "help") {
        c.kind = Command::Help;
    } else if (verb == "--version") {
        c.kind = Command::Version;
    } else if (verb == "run") {
        c.kind = Command::Run;
        c.run = parseRun(args);
    } else if (verb == "pack") {
        c.kind = Command::Pack;
        c.pack = parsePack(args);
    } else if (verb == "package") {
        c.kind = Command::Package;
        c.package = parsePackage(args);
    } else if (verb == "swarm") {
        c.kind = Command::Swarm;
        c.swarm = parseSwarm(args);
    } else if (verb == "keygen") {
        c.kind = Command::Keygen;
        c.keygen = parseKeygen(args);
    } else if (verb == "api") {
        c.kind = Command::Api;
        c.api = parseApi(args);
    } else {
        throw UsageError{"unknown command '" + verb + "'"};
    }
    return c;
}

// Written by hand, like helpText(): neither text is derived from the parsers, so a changed option
// has to be changed here as well.
const char* usageLine() {
    return "usage: hearth run GAME [options] | pack DIR --name NAME -o FILE.bundle [--sign KEY] | "
           "package GAME_SRC -o OUT | keygen [-o KEY.pem] | "
           "swarm GAME -n N [--concurrency C] [--seconds S] [run options] | api [--format md|luals] [-o FILE] | "
           "--help | --version";
}

std::string helpText() {
    return R"(Hearth - a native client shell for Lua-scripted games.

Commands:
  hearth run GAME [options]    Boot GAME and run frames. GAME is an application package (a folder with
                               assets/*.bundle, or a .hpk zip of one) or a game source folder (with game.json),
                               which is packed into a cached package first.
  hearth pack DIR --name NAME -o FILE.bundle [--sign KEY]
                               Pack a folder into a bundle (.lua files become script assets), optionally signed
                               with an Ed25519 private key.
  hearth package GAME_SRC -o OUT
                               Turn a game source folder into an application package (a folder, or a .hpk zip
                               when OUT ends in .hpk).
  hearth keygen [-o KEY.pem]   Make an Ed25519 key pair for signing bundles: writes the private key (default
                               bundle-signing.pem) and prints the public key for the bundle_public_key setting.
  hearth swarm GAME -n N [--concurrency C] [--seconds S] [--dir DIR] [--json FILE] [run options]
                               Run N headless clients of GAME as separate processes, at most C at once, each
                               with its own data folder and log under DIR and the settings bot_index (0..N-1)
                               and bot_count; prints a live summary and a final table, --json FILE writes it.
  hearth api [--format md|luals] [-o FILE]
                               Print the script API (every class scripts can reach, with its members and the
                               kinds they take and give) as Markdown (md, the default) or as annotations for the
                               Lua language server (luals), to standard output or FILE.
  hearth --help | --version

Options of run:
  --data-dir DIR     writable data directory (default $XDG_DATA_HOME/hearth/<game name>)
  --headless         no window (the default when there is no display)
  --window           a window even when headless would be chosen
  --frames N         stop after N frames
  --seconds S        stop after S seconds of game time
  --dt SECONDS       fixed simulated frame time, no sleeping: deterministic, as fast as the machine allows
  --size WxH         screen size in pixels (default 1280x720)
  --log FILE         also write the log to FILE
  --input FILE       scripted input: one JSON object a line, keyed by frame number
  --host FILE        scripted host-application messages
  --host-socket PATH talk to an external host application over this local socket
  --set KEY=VALUE    override a package setting (repeatable; HEARTH_<KEY> environment variables too)
  --profile FILE     sample the scripts and time the frame phases: collapsed stacks to FILE, a summary at the end
  --watch            (a game source folder) reload changed scripts and bundle assets while the game runs
  --debug PORT       serve the Debug Adapter Protocol on 127.0.0.1:PORT (0: any free port, logged)
  --debug-wait       with --debug: hold the boot until an editor has attached and configured
  --record FILE      write every outside event and every send of the session to FILE (readable by you only)
  --replay FILE      run against a recording: no network, no host; exit status 3 when the scripts diverge
  --automation PORT  serve the automation protocol (WebSocket, JSON) on 127.0.0.1:PORT (0: any free port)

Exit status: 0 after a normal end (the game asked to exit, or a frame or time limit was reached), 1 when boot
failed, 2 for a bad command line, 3 when a replay diverged from its recording, 4 when a frame ran longer than the setting frame_time_limit (default 10 s
headless), otherwise the status a script passed to os.exit.
)";
}

} // namespace hearth::app
