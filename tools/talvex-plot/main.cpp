// talvex-plot: draws up to three scripts with a TALVEX chart control on the
// native platform and writes the picture as a BMP or PNG file, and the
// computed geometry as OBJ or STL. It uses only the exported functions, the
// native interface (talvex_native.h) and the native window system's host
// interface.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <tuple>
#include <vector>

#include "mesh_export.h"
#include "../common/arguments.h"
#include "../common/picture_files.h"
#include "../common/data_options.h"
#if defined(TALVEX_HAVE_GIF)
#endif
#include "../common/scripts.h"
#include "../common/staged_files.h"
#include "../common/style_options.h"
#include "talvex.h"
#include "talvex_codes.h"
#include "talvex_native.h"
#include "talvex_window.h"

namespace {

// Printed by --help ahead of kDataUsage and kStyleUsage. It states the exit statuses 0, 1 and 2
// that Parse and Plot return, so a change to either needs this text changed to match.
const char* const kUsage =
    "usage: talvex-plot [options] [script ...] -o chart.bmp|chart.png\n"
    "       talvex-plot [options] [script ...] --turntable turn.gif\n"
    "\n"
    "Draws up to three scripts, each a file name or -e TEXT, or data files\n"
    "(--data, --points, --curve), into slots 0, 1, 2 in the order given\n"
    "of a chart control and writes the picture as a 24-bit BMP file, or as a PNG\n"
    "file when the output's name ends in .png. Lines may\n"
    "end with LF or CR LF. With no script a built-in surface is drawn (in the\n"
    "isometric view, in the look --style gives).\n"
    "\n"
    "  -o FILE               the picture to write, .bmp or .png (this or\n"
    "                        --turntable is required)\n"
    "  --turntable FILE.gif  also (or instead of -o) an animated GIF of one full\n"
    "                        turn about the height axis, looping forever: one\n"
    "                        palette for all its frames, dithered\n"
    "  --frames N            the turntable's frames, 1..720 (default 36)\n"
    "  --mesh FILE           also export the computed geometry in the scripts'\n"
    "                        own coordinates (values beyond the box clamped to\n"
    "                        its faces; data as given, holes left out), the\n"
    "                        vertices within 1e-9 of the geometry's extent on\n"
    "                        each axis welded into one, so that a closed\n"
    "                        surface comes out closed: .obj (surfaces, curves\n"
    "                        and points, one object per slot) or binary .stl\n"
    "                        (surfaces only; a chart without a triangle is\n"
    "                        refused)\n"
    "  -e TEXT               a script given on the command line\n"
    "  --size WxH            picture size in pixels (default 320x240)\n"
    "  --zoom N              zoom 0..100 (0 is 0.4, 37 is 1.0, 100 is 2.0)\n"
    "  --turn DX,DY          turn the view as a left-button drag of DX, DY pixels\n"
    "                        (in the chart look: the azimuth and the elevation)\n"
    "  --wireframe           draw surfaces as triangle edges\n"
    "  --background RRGGBB   background colour (default FFFFFF)\n"
    "  --no-axes             hide the axes (in the chart look: the panes, the grid\n"
    "                        and the numbers)\n"
    "  --help                show this text\n"
    "  --version             show the library's version\n"
    "\n"
    "The classic look's (--style classic; the chart look ignores them):\n"
    "  --view default|isometric\n"
    "                        the view preset (default: isometric for the built-in\n"
    "                        script, default otherwise)\n"
    "  --left-handed         left-handed axes (z grows away from the viewer)\n"
    "  --point-color RRGGBB  colour of the grid points and axes (default 000000)\n"
    "  --no-points           hide the grid points\n"
    "\n"
    "A script that does not compile is reported as\n"
    "  script N, line L: what is wrong\n"
    "with N and L counted from 1, and the exit status is 1; so it is for a\n"
    "script that is empty (white space, ; and comments alone) and for one that\n"
    "cannot be calculated (the picture then shows the others, or the axes\n"
    "alone), and when an output cannot be written. A command line that is\n"
    "wrong, or a file that cannot be read or is binary, exits with 2.\n"
    "Each output is written beside its name first and put in its place when\n"
    "every one was written: a run that cannot write them all leaves none.\n";

// Everything Parse gathers from the command line, read only by Plot. Each bool beside a value
// (turn, zoom, background, pointColor) records whether the option was given, so that Plot leaves
// the chart's own setting alone when it was not. An empty view likewise means the preset is chosen
// by whether the built-in script is drawn.
struct Options {
    std::vector<ScriptSource> scripts;
    std::string output;
    std::string mesh;
    std::string turntable;
    // The turntable's frame count; Parse keeps it within 1..720.
    int frames = 36;
    // Parse keeps each side within 1..kLargestSide; both the host window and the control are made
    // this size.
    int width = 320, height = 240;
    std::string view;
    bool turn = false;
    int turnX = 0, turnY = 0;
    bool zoom = false;
    // 37 matches the usage's scale of 1.0, but it reaches the chart only when zoom is set.
    int zoomValue = 37;
    bool wireframe = false, leftHanded = false, noPoints = false, noAxes = false;
    bool background = false, pointColor = false;
    // Colours as read by ParseColor: "FF8000" gives 0xFF8000.
    uint32_t backgroundValue = 0, pointColorValue = 0;
    // Options of the chart look, filled by ReadStyleOption and ReadStyleFlag and applied by
    // ApplyStyleOptions after the classic settings.
    StyleOptions look;
};

// Takes exactly six hex digits in either case. "ff0000" gives 0xFF0000, while "FF00" (too short)
// and " FF000" (a space) are refused before strtoul sees them.
bool ParseColor(const char* text, uint32_t& color) {
    if (std::strlen(text) != 6) return false;
    // Six hex digits and nothing else: strtoul alone would also take a sign
    // ("-FFFFF" wraps to 0xFFF00001), a "0x" or leading white space.
    for (int i = 0; i < 6; ++i)
        if (std::isxdigit(static_cast<unsigned char>(text[i])) == 0) return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (end == nullptr || *end != '\0') return false;
    color = static_cast<uint32_t>(value);
    return true;
}

// The largest side a chart takes (TALVEX_ControlSize refuses more).
constexpr int kLargestSide = 16384;

// Prints the message with the tool's prefix and gives status 2. Plot also uses it for a style the
// chart refuses, so that case exits with 2 as well.
int Fail(const std::string& message) {
    std::fprintf(stderr, "talvex-plot: %s\n", message.c_str());
    return 2;
}

// Parses the command line; returns -1 to go on, or an exit status.
int Parse(int argc, char** argv, Options& options) {
    // Arguments are read strictly in order, so scripts and data files take slots in the order they
    // appear, and a later -o or --size overrides an earlier one.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it: in "-o a.png b.txt",
        // a.png is consumed and b.txt becomes a script. Gives null when the option is last.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)what;
            return argv[++i];
        };
        // --help and --version stop the parse at once with status 0, and no argument after them is
        // read.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs("\nData in place of a script, each into the next slot:\n", stdout);
            std::fputs(kDataUsage, stdout);
            std::fputs("\nThe chart look:\n", stdout);
            std::fputs(kStyleUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("talvex-plot %s\n", talvex_version());
            return 0;
        }
        // Every option that takes a value is listed here so that a missing value gives one error
        // for all of them; the branches below only check and store the value.
        if (arg == "-o" || arg == "-e" || arg == "--mesh" || arg == "--turntable" || arg == "--frames" || arg == "--size" || arg == "--view" || arg == "--turn" || arg == "--zoom" ||
            arg == "--background" || arg == "--point-color" || IsStyleOption(arg) || IsDataOption(arg)) {
            const char* v = value(arg.c_str());
            if (v == nullptr) return Fail(arg + " needs a value");
            // A data option adds an entry to scripts, and that entry counts toward the three slots
            // just as a script does.
            if (IsDataOption(arg)) {
                const std::string problem = ReadDataOption(arg, v, options.scripts);
                if (!problem.empty()) return Fail(problem);
            } else if (arg == "-o") {
                options.output = v;
                // Only the name's ending chooses the format; WritePicture later tests the same
                // ending to pick BMP or PNG.
                if (!EndsWith(options.output, ".bmp") && !EndsWith(options.output, ".png"))
                    return Fail("-o takes a file ending in .bmp or .png");
            } else if (arg == "--turntable") {
                options.turntable = v;
                if (!EndsWith(options.turntable, ".gif")) return Fail("--turntable takes a file ending in .gif");
            } else if (arg == "--frames") {
                char* end = nullptr;
                const long frames = std::strtol(v, &end, 10);
                // strtol stops end at the first character that is not a digit, so "12x" and "" are
                // refused, as is any count outside 1..720.
                if (*v == '\0' || *end != '\0' || frames < 1 || frames > 720) return Fail("--frames takes 1..720");
                options.frames = static_cast<int>(frames);
            } else if (arg == "--mesh") {
                options.mesh = v;
                if (!EndsWith(options.mesh, ".obj") && !EndsWith(options.mesh, ".stl"))
                    return Fail("--mesh takes a file ending in .obj or .stl");
            } else if (arg == "-e") {
                AddScriptText(v, options.scripts);
            } else if (arg == "--size") {
                // ParsePair splits the value at 'x': "640x480" passes, "0x480" fails the lower
                // bound, and "20000x10" fails kLargestSide.
                if (!ParsePair(v, 'x', options.width, options.height) || options.width <= 0 || options.height <= 0 ||
                    options.width > kLargestSide || options.height > kLargestSide)
                    return Fail("--size takes WxH with each side from 1 to " + std::to_string(kLargestSide));
            } else if (arg == "--view") {
                options.view = v;
                if (options.view != "default" && options.view != "isometric")
                    return Fail("--view takes default or isometric");
            } else if (arg == "--turn") {
                // Compared both ways: the absolute value of the least int is no int.
                if (!ParsePair(v, ',', options.turnX, options.turnY) || options.turnX < -30000 ||
                    options.turnX > 30000 || options.turnY < -30000 || options.turnY > 30000)
                    return Fail("--turn takes DX,DY");
                options.turn = true;
            } else if (arg == "--zoom") {
                char* end = nullptr;
                const long zoom = std::strtol(v, &end, 10);
                if (*v == '\0' || *end != '\0' || zoom < 0 || zoom > 100) return Fail("--zoom takes 0..100");
                options.zoom = true;
                options.zoomValue = static_cast<int>(zoom);
            } else if (IsStyleOption(arg)) {
                const std::string problem = ReadStyleOption(arg, v, options.look);
                if (!problem.empty()) return Fail(problem);
            } else if (arg == "--background") {
                if (!ParseColor(v, options.backgroundValue)) return Fail("--background takes RRGGBB");
                options.background = true;
            } else {
                if (!ParseColor(v, options.pointColorValue)) return Fail("--point-color takes RRGGBB");
                options.pointColor = true;
            }
        } else if (arg == "--wireframe") {
            options.wireframe = true;
        } else if (arg == "--left-handed") {
            options.leftHanded = true;
        } else if (arg == "--no-points") {
            options.noPoints = true;
        } else if (arg == "--no-axes") {
            // --no-axes sets both looks: the classic flag, which Plot passes to
            // TALVEX_ControlSetAxisVisible, and the chart look's own flag, which ApplyStyleOptions
            // reads.
            options.noAxes = true;
            options.look.noAxes = true;
        } else if (ReadStyleFlag(arg, options.look)) {
        } else if (!arg.empty() && arg[0] == '-') {
            // Any other argument that starts with '-' is refused, a lone "-" included, so standard
            // input cannot be a script.
            return Fail("unknown option " + arg + " (see --help)");
        } else {
            // Anything else is a script file, read at once. A file that cannot be read or is
            // binary stops the parse with status 2 before any output is staged.
            const std::string problem = AddScriptFile(arg, options.scripts);
            if (!problem.empty()) return Fail(problem);
        }
    }
    // Checked after the loop, so the output options may come anywhere on the line.
    if (options.output.empty() && options.turntable.empty())
        return Fail("no output file: give -o chart.bmp or --turntable turn.gif (see --help)");
    // Counted once every script and data entry has been added, so a fourth entry is refused here
    // rather than when it is read.
    if (options.scripts.size() > kMaxScripts) return Fail("at most three scripts and data files");
    return -1;
}

// Why the chart could not write a file, in the system's words where the
// system has them: the library's code tells that the write failed, the
// folder tells why.
std::string WriteFailure(const std::string& path, int32_t code) {
    // The parent path of a bare name is empty, so the current folder is tested; for "out/c.png"
    // the folder is "out".
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // When the folder cannot be written, the reason access gives is reported; otherwise the
    // library's text for its code is used.
    if (access(folder.empty() ? "." : folder.c_str(), W_OK) != 0) return std::strerror(errno);
    const char* text = talvex_error_text(code);
    // A code the library has no text for is shown as a decimal number.
    return text != nullptr ? text : "code " + std::to_string(code);
}

// Tells on stderr what failed in each slot's calculation; the number of them.
int ReportFailedSlots(int32_t chart, int slotCount) {
    // Each slot from 0 is asked first for a note and then for an error. A note is printed whether
    // or not the slot failed, with the slot counted from 1.
    int failed = 0;
    for (int slot = 0; slot < slotCount; ++slot) {
        int32_t code = 0;
        char text[512];
        // Not a failure: what was drawn otherwise than asked is told too.
        if (talvex_get_slot_note(chart, slot, text, sizeof text) == 0 && text[0] != '\0')
            std::fprintf(stderr, "talvex-plot: script %d: %s\n", slot + 1, text);
        // A slot counts as failed only when the query succeeds and returns a nonzero code; its
        // text is printed as the library wrote it.
        if (talvex_get_slot_error(chart, slot, &code, text, sizeof text) != 0 || code == 0) continue;
        std::fprintf(stderr, "talvex-plot: %s\n", text);
        ++failed;
    }
    return failed;
}

// One full turn of the chart's view about the height axis as an animated GIF
// of so many frames; "" or what is wrong.
std::string WriteTurntable(int32_t chart, const std::string& path, int frames) {
    // Plot passes the staged file as path, so a failure here leaves the target as it was.
    const int32_t result = talvex_save_turntable(chart, path.c_str(), frames);
    if (result == 0) return "";
    // The one refusal whose sentence, a device's, would mislead here.
    if (result == static_cast<int32_t>(0x8876086A)) return "this libtalvex was built without giflib (libgif-dev)";
    // Any other nonzero result is described by the library's own text.
    return talvex_error_text(result);
}

// The host window and the chart, released on every way out of Plot.
class ChartInWindow {
public:
    // The members are made in declaration order, window first and then control. The destructor
    // releases them the other way round, so the control is destroyed before its host window.
    ChartInWindow(int width, int height)
        : host(talvex_window_create(width, height)), chart(TALVEX_ControlCreate()) {}
    ~ChartInWindow() {
        TALVEX_ControlDestroy(chart);
        talvex_window_destroy(host);
    }
    ChartInWindow(const ChartInWindow&) = delete;
    ChartInWindow& operator=(const ChartInWindow&) = delete;
    // Const, so neither handle can be replaced while this object owns it.
    const TalvexWindow host;
    const int32_t chart;
};

// Each output's file to write in its target's place, made before anything
// is drawn; false, having told why, when one cannot be made.
struct OutputFiles {
    // Staged file names; each is empty when its output was not asked for.
    std::string picture, turntable, mesh;
};

// Stages the picture, the turntable and the mesh in that order. When one fails, the StagedFiles
// destructor later removes those staged before it.
bool StageOutputs(const Options& options, StagedFiles& staged, OutputFiles& files) {
    const std::pair<const std::string*, std::string*> outputs[] = {
        {&options.output, &files.picture}, {&options.turntable, &files.turntable}, {&options.mesh, &files.mesh}};
    for (const auto& [target, file] : outputs) {
        if (target->empty()) continue;
        std::string reason;
        *file = staged.Stage(*target, reason);
        if (file->empty()) {
            std::fprintf(stderr, "talvex-plot: cannot write %s: %s\n", target->c_str(), reason.c_str());
            return false;
        }
    }
    return true;
}

// The chart's geometry into file, a mesh of the format target's name gives;
// "" or what is wrong.
std::string WriteMesh(int32_t chart, int slotCount, const std::string& target, const std::string& file) {
    // The format comes from the target's name, because the staged name ends in ".tmp".
    const MeshFormat format = EndsWith(target, ".stl") ? MeshFormat::Stl : MeshFormat::Obj;
    // errno is cleared so that a failed open with no system error reports EIO rather than an old
    // code.
    errno = 0;
    std::ofstream out(file, format == MeshFormat::Stl ? std::ios::binary : std::ios::out);
    if (!out) return std::strerror(errno != 0 ? errno : EIO);
    // On an export problem this returns before close; the staged file is then removed when Plot's
    // StagedFiles is destroyed.
    const std::string problem = ExportMesh(chart, slotCount, format, out);
    if (!problem.empty()) return problem;
    // close flushes the stream, so a write that fails at the end (a full disk, for instance) is
    // caught by the check below.
    out.close();
    return out ? "" : std::strerror(errno != 0 ? errno : EIO);
}

// The chart's picture into file, BMP or PNG as target's name says; "" or
// what is wrong.
std::string WritePicture(int32_t chart, const std::string& target, const std::string& file) {
    // With no -o there is nothing to write and no failure; the turntable may be the only output.
    if (target.empty()) return "";
    // Any other ending is BMP, since Parse allows only .bmp or .png for -o.
    if (!EndsWith(target, ".png")) {
        const int32_t result = TALVEX_SaveBMP(chart, file.c_str());
        return result == 0 ? "" : WriteFailure(target, result);
    }
    Picture picture;
    picture.width = TALVEX_ControlGetWidth(chart);
    picture.height = TALVEX_ControlGetHeight(chart);
    // One entry per pixel (320x240 gives 76800), with the product taken in size_t.
    picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    // The chart renders into memory, and WritePng encodes the result into the staged file, filling
    // reason when it fails.
    const int32_t result = talvex_render_picture(chart, picture.pixels.data(), picture.width, picture.height);
    if (result != 0) return WriteFailure(target, result);
    std::string reason;
    return WritePng(file, picture, &reason) ? "" : reason;
}

// Runs a fixed order of steps: check for blank scripts, stage every output, make the chart, load
// each slot, apply the view and look, calculate, write the picture, turntable and mesh, then
// commit them together. Every return before the commit leaves the targets as they were, because
// the StagedFiles destructor removes its files.
int Plot(const Options& options) {
    const bool builtIn = options.scripts.empty();
    std::vector<ScriptSource> scripts = options.scripts;
    // With no script, the built-in text fills slot 0, and the view chosen below then defaults to
    // isometric.
    if (builtIn) AddScriptText(kDefaultScript, scripts);
    // Checked before staging, so an empty script fails without creating any file beside the
    // outputs.
    if (const std::string blank = FirstBlankScript(scripts); !blank.empty()) {
        std::fprintf(stderr, "talvex-plot: %s\n", blank.c_str());
        return 1;
    }
    StagedFiles staged;
    OutputFiles files;
    // An output that cannot be staged ends the run with status 1, not the 2 of a bad command line.
    if (!StageOutputs(options, staged, files)) return 1;

    // Declared after staged, so it is destroyed first: the chart goes away before any leftover
    // staged files are removed.
    const ChartInWindow made(options.width, options.height);
    const TalvexWindow host = made.host;
    const int32_t chart = made.chart;
    const int32_t id = 1;
    // The control starts in the host with id 1. A nonzero result is printed as eight hex digits,
    // and the run exits with 1.
    int32_t result = TALVEX_ControlInit(chart, host, nullptr, id);
    if (result != 0) {
        std::fprintf(stderr, "talvex-plot: the chart could not start (0x%08X)\n", static_cast<unsigned>(result));
        return 1;
    }
    // Gives the control the --size dimensions and places it at the window's top-left corner.
    TALVEX_ControlSize(chart, options.width, options.height);
    TALVEX_ControlMove(chart, 0, 0, options.width, options.height, 0);

    // Slot i is the i-th entry, whether data or script, which matches the N (i + 1) in "script N".
    for (size_t i = 0; i < scripts.size(); ++i) {
        if (!scripts[i].data.empty()) {
            bool unreadable = false;
            const std::string problem = SetChartData(chart, static_cast<int32_t>(i), scripts[i], unreadable);
            if (!problem.empty()) {
                std::fprintf(stderr, "talvex-plot: %s\n", problem.c_str());
                // unreadable separates a data file that could not be read (status 2, like a bad
                // command line) from data the chart refused (status 1).
                return unreadable ? 2 : 1;
            }
            continue;
        }
        // A compile failure stops the run at the first slot that fails; the library's report is
        // printed as it comes, without the tool's prefix.
        const std::string problem = SetChartScript(chart, i, scripts[i].text);
        if (!problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 1;
        }
    }

    // An explicit --view wins. Otherwise the built-in script is shown isometric and any other
    // script in the default preset, which needs no call.
    const std::string view = options.view.empty() ? (builtIn ? "isometric" : "default") : options.view;
    if (view == "isometric") TALVEX_ControlSetIsometricView(chart);
    if (options.zoom) TALVEX_ControlSetScale(chart, options.zoomValue);
    if (options.wireframe) TALVEX_ControlSetSolid(chart, 0);
    if (options.leftHanded) TALVEX_ControlSetLeftHand(chart);
    if (options.background) TALVEX_ControlSetBackgroundColor(chart, options.backgroundValue);
    if (options.pointColor) TALVEX_ControlSetPointColor(chart, options.pointColorValue);
    if (options.noPoints) TALVEX_ControlSetPointVisible(chart, 0);
    if (options.noAxes) TALVEX_ControlSetAxisVisible(chart, 0);
    // The chart look is applied after every classic setting. A style the chart refuses exits
    // through Fail with status 2, and the staged files are removed on return.
    const std::string styleProblem = ApplyStyleOptions(chart, options.look);
    if (!styleProblem.empty()) return Fail(styleProblem);
    // What a left-button drag of that many pixels does.
    if (options.turn) talvex_turn_view(chart, options.turnX, options.turnY);

    // A script that compiles can still fail to calculate (an undefined name,
    // three free variables): each one that did is told, the picture shows
    // the others, and the run fails.
    TALVEX_ControlCalculate(chart);
    // Only counted here: the outputs are still written, and the failed slots affect only the exit
    // status.
    const int failedSlots = ReportFailedSlots(chart, static_cast<int>(scripts.size()));
    // A PNG is encoded from the picture in memory, the very frame a BMP
    // snapshot saves; no file but the outputs is written.
    const std::string problem = WritePicture(chart, options.output, files.picture);
    // The first output that fails sets failed to its name and skips the writes after it; reason
    // keeps why it failed.
    std::string failed = problem.empty() ? "" : options.output, reason = problem;
    if (failed.empty() && !options.turntable.empty()) {
        reason = WriteTurntable(chart, files.turntable, options.frames);
        if (!reason.empty()) failed = options.turntable;
    }
    if (failed.empty() && !options.mesh.empty()) {
        reason = WriteMesh(chart, static_cast<int>(scripts.size()), options.mesh, files.mesh);
        if (!reason.empty()) failed = options.mesh;
    }
    // The staged files are renamed into place only when all three writes succeeded; Commit returns
    // the first name it could not rename.
    if (failed.empty()) failed = staged.Commit(reason);
    if (!failed.empty()) {
        std::fprintf(stderr, "talvex-plot: cannot write %s: %s\n", failed.c_str(), reason.c_str());
        return 1;
    }
    // All outputs were written but a slot failed to calculate, so the status is 1, as the usage
    // text says.
    return failedSlots != 0 ? 1 : 0;
}

}  // namespace

// Parse returns -1 to go on, or 0 or 2 to stop. Only on -1 is Plot run, and its result is the exit
// status: 0, 1, or 2 for unreadable data or a refused style.
int main(int argc, char** argv) {
    Options options;
    const int status = Parse(argc, argv, options);
    if (status >= 0) return status;
    return Plot(options);
}
