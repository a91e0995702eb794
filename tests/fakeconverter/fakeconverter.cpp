// A stand-in for the ListDB converter: a real console program that the tests
// start through the same code as the real one. It works through a list of
// steps, given as its arguments, or, when it is started the way the
// converter is ("-c" DATABASE CSV), read one per line from the file that the
// environment variable KV_FAKECONVERTER_SCRIPT names (without it: "pdb").
//
//   out=TEXT     write TEXT to standard output, at once (escapes \n \r \\)
//   err=TEXT     the same on standard error
//   lines=N      write N lines "Zeile 00001" ... to standard output
//   sleep=MS     wait MS milliseconds
//   ignoreterm   ignore the request to end (SIGTERM) from now on
//   pid=PATH     write the process id to PATH
//   waitfor=PATH wait until PATH exists (a minute at most), so that a test
//                sees the converter running for as long as it needs
//   record=PATH  write the arguments to PATH, one per line, then
//                "csv=present" or "csv=missing" for the CSV argument
//   args         write the arguments to standard output, separated by
//                blanks, and a line end (as echo does)
//   pdb          write the database file named after "-c"
//   exit=N       end with exit code N
//   crash        end killed by a signal (on Windows: abort())
// Without an "exit" step it ends with code 0.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// What differs between the platforms, all here: texts are UTF-8 inside.
#ifdef _WIN32
std::string utf8(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

// The arguments as they were given, not in the ANSI code page that main's
// argv holds them in.
std::vector<std::string> arguments(int, char *[])
{
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> out;
    for (int i = 1; i < count; ++i)
        out.push_back(utf8(wide[i]));
    LocalFree(wide);
    return out;
}

std::string environment(const char *name)
{
    const std::string ascii(name);
    const wchar_t *value = _wgetenv(std::wstring(ascii.begin(), ascii.end()).c_str());
    return value ? utf8(value) : std::string();
}

// Text as a console program of this system writes it: in the OEM code page
// of the console (850 in Germany), not the ANSI one of the windows.
std::string local8Bit(const std::string &utf8)
{
    const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(wide, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), wide);
    const int size = WideCharToMultiByte(CP_OEMCP, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_OEMCP, 0, text.data(), wide, out.data(), size, nullptr, nullptr);
    return out;
}

// The bytes written, not the C runtime's text mode that turns LF into CR LF.
void binaryOutput()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

long processId()
{
    return long(_getpid());
}
#else
std::vector<std::string> arguments(int argc, char *argv[])
{
    return {argv + 1, argv + argc};
}

std::string environment(const char *name)
{
    // The program has one thread.
    const char *value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
    return value ? value : std::string();
}

std::string local8Bit(const std::string &utf8)
{
    return utf8;
}

void binaryOutput() {}

long processId()
{
    return long(getpid());
}
#endif

std::filesystem::path pathOf(const std::string &utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string unescape(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char c = text[++i];
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

void put(std::FILE *stream, const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

bool exists(const std::string &path)
{
    return std::ifstream(pathOf(path)).good();
}

}  // namespace

int main(int argc, char *argv[])
{
    binaryOutput();
    const std::vector<std::string> args = arguments(argc, argv);
    const bool asConverter = args.size() == 3 && args[0] == "-c";

    std::vector<std::string> steps;
    if (asConverter) {
        const std::string script = environment("KV_FAKECONVERTER_SCRIPT");
        if (!script.empty()) {
            std::ifstream in(pathOf(script));
            for (std::string line; std::getline(in, line);)
                steps.push_back(line);
        } else {
            steps.push_back("pdb");
        }
    } else {
        steps = args;
    }

    int exitCode = 0;
    for (const std::string &step : steps) {
        const size_t eq = step.find('=');
        const std::string name = step.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : step.substr(eq + 1);
        if (name == "out") {
            put(stdout, local8Bit(unescape(value)));
        } else if (name == "err") {
            put(stderr, local8Bit(unescape(value)));
        } else if (name == "lines") {
            for (int i = 1; i <= std::atoi(value.c_str()); ++i) {
                char line[32];
                std::snprintf(line, sizeof line, "Zeile %05d\n", i);
                put(stdout, line);
            }
        } else if (name == "ignoreterm") {
#ifdef SIGTERM
            std::signal(SIGTERM, SIG_IGN);
#endif
        } else if (name == "pid") {
            std::ofstream(pathOf(value)) << processId() << '\n';
        } else if (name == "waitfor") {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!exists(value) && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else if (name == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value.c_str())));
        } else if (name == "record") {
            std::ofstream out(pathOf(value), std::ios::binary);
            for (const std::string &arg : args)
                out << arg << '\n';
            if (asConverter)
                out << (exists(args[2]) ? "csv=present" : "csv=missing") << '\n';
        } else if (name == "args") {
            std::string line;
            for (const std::string &arg : args)
                line += (line.empty() ? "" : " ") + arg;
            put(stdout, local8Bit(line + '\n'));
        } else if (name == "pdb" && asConverter) {
            std::ofstream(pathOf(args[1]), std::ios::binary) << "fake pdb of " << args[2] << '\n';
        } else if (name == "exit") {
            exitCode = std::atoi(value.c_str());
        } else if (name == "crash") {
#ifdef SIGKILL
            std::raise(SIGKILL);
#endif
            std::abort();
        }
    }
    return exitCode;
}
