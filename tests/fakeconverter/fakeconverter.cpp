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
//   record=PATH  write the arguments to PATH, one per line, then
//                "csv=present" or "csv=missing" for the CSV argument
//   pdb          write the database file named after "-c"
//   exit=N       end with exit code N
//   crash        end killed by a signal
// Without an "exit" step it ends with code 0.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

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
    return std::ifstream(path).good();
}

}  // namespace

int main(int argc, char *argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool asConverter = args.size() == 3 && args[0] == "-c";

    std::vector<std::string> steps;
    if (asConverter) {
        if (const char *script = std::getenv("KV_FAKECONVERTER_SCRIPT")) {
            std::ifstream in(script);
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
            put(stdout, unescape(value));
        } else if (name == "err") {
            put(stderr, unescape(value));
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
            std::ofstream(value) << getpid() << '\n';
        } else if (name == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value.c_str())));
        } else if (name == "record") {
            std::ofstream out(value, std::ios::binary);
            for (const std::string &arg : args)
                out << arg << '\n';
            if (asConverter)
                out << (exists(args[2]) ? "csv=present" : "csv=missing") << '\n';
        } else if (name == "pdb" && asConverter) {
            std::ofstream(args[1], std::ios::binary) << "fake pdb of " << args[2] << '\n';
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
