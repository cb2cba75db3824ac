// SPDX-License-Identifier: MIT
#include "tests/cli/tool.h"

#include <fcntl.h>
#include <grp.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kvrn::test {
namespace {

// A file that cannot be opened yields an empty string rather than an error, so a run whose capture
// file was never made looks like one that printed nothing.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The captured standard output and error, removed once read.
const char* const kOut = ".tool-stdout";
const char* const kErr = ".tool-stderr";

// Seconds on the monotonic clock, which setting the system time does not move. Only the difference
// of two readings has a meaning.
double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The tool as any user may run it: its build folder may be closed to
// others (CI builds under root's home), so the tool and its library are
// copied once into a folder that is not.
struct ToolCopy {
  ToolCopy() {
    std::string name = (std::filesystem::temp_directory_path() / "kvrn-tool-XXXXXX").string();
    if (!mkdtemp(name.data()) || chmod(name.c_str(), 0755) != 0) {
      throw std::runtime_error("cannot make a folder for the tool");
    }
    folder = name;
    std::filesystem::path library = KVRN_LIBRARY;
    std::filesystem::copy_file(KVRN_TOOL, folder / "kvrn");
    std::filesystem::copy_file(library, folder / library.filename());
  }
  ~ToolCopy() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

std::filesystem::path tool_for_anyone() {
  static const ToolCopy copy;
  return copy.folder / "kvrn";
}

// In the child, as root: from now on, the account's user alone.
void become(const Account& account) {
  if (setgroups(0, nullptr) != 0 || setresgid(account.gid, account.gid, account.gid) != 0 ||
      setresuid(account.uid, account.uid, account.uid) != 0) {
    _exit(127);
  }
  setenv("LD_LIBRARY_PATH", tool_for_anyone().parent_path().c_str(), 1);
}

// The words that start the tool: in a cross build, the emulator's first
// (KVRN_TOOL_LAUNCHER, from the build's emulator), since no handler of the
// system runs the target's programs.
std::vector<std::string> tool_command(const ToolLimits& limits) {
  std::vector<std::string> words;
#ifdef KVRN_TOOL_LAUNCHER
  std::istringstream launcher(KVRN_TOOL_LAUNCHER);
  for (std::string word; launcher >> word;) words.push_back(word);
#endif
  words.push_back(limits.account ? tool_for_anyone().string() : std::string(KVRN_TOOL));
  return words;
}

// In the child: standard streams to /dev/null and the capture files.
void redirect(const std::filesystem::path& folder) {
  int in_fd = open("/dev/null", O_RDONLY);
  int out_fd = open((folder / kOut).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int err_fd = open((folder / kErr).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in_fd < 0 || out_fd < 0 || err_fd < 0 || chdir(folder.c_str()) != 0) _exit(127);
  dup2(in_fd, 0);
  dup2(out_fd, 1);
  dup2(err_fd, 2);
  // The tool gets every signal as a user's shell would give it, and a
  // signal that dumps core leaves no core file in the folder.
  for (int stop = 1; stop < NSIG; ++stop) signal(stop, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
}

// Reaps the child first and reads the capture files after, since they are complete only once it
// has ended. It works once per child, because the status is then consumed and the files are gone.
// The file names are fixed, so two runs at the same time need different folders.
ToolRun wait_for(pid_t child, const std::filesystem::path& folder, double start) {
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  ToolRun run;
  run.seconds = now() - start;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.peak_kib = usage.ru_maxrss;
  run.out = slurp(folder / kOut);
  run.err = slurp(folder / kErr);
  std::filesystem::remove(folder / kOut);
  std::filesystem::remove(folder / kErr);
  return run;
}

}  // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder, const ToolLimits& limits)
    : folder_(folder), start_(now()) {
  std::vector<std::string> command = tool_command(limits);
  command.insert(command.end(), arguments.begin(), arguments.end());
  pid_ = fork();
  if (pid_ == 0) {
    redirect(folder);
    if (limits.account) become(*limits.account);
    if (limits.file_size > 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
      rlimit limit{static_cast<rlim_t>(limits.file_size), static_cast<rlim_t>(limits.file_size)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (limits.address_space > 0) {
      rlimit limit{static_cast<rlim_t>(limits.address_space),
                   static_cast<rlim_t>(limits.address_space)};
      setrlimit(RLIMIT_AS, &limit);
    }
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
}

ToolRun ToolProcess::finish() { return wait_for(pid_, folder_, start_); }

ToolRun run_shell(const std::string& command, const std::filesystem::path& folder,
                  const ToolLimits& limits) {
  double start = now();
  std::string tool;
  for (const std::string& word : tool_command(limits)) tool += (tool.empty() ? "" : " ") + word;
  pid_t child = fork();
  if (child == 0) {
    redirect(folder);
    if (limits.account) become(*limits.account);
    setenv("KVRN", tool.c_str(), 1);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return wait_for(child, folder, start);
}

void write_png(const std::filesystem::path& path, const Png& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png.width;
  image.height = png.height;
  image.format = png.has_alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb;
  const uint8_t* data = png.rgba.data();
  if (!png.has_alpha) {
    // Copies three bytes of each four and drops alpha: 2 pixels, 8 bytes, become 6.
    for (size_t i = 0; i < png.rgba.size(); i += 4) rgb.insert(rgb.end(), &png.rgba[i], &png.rgba[i + 3]);
    data = rgb.data();
  }
  if (!png_image_write_to_file(&image, path.c_str(), 0, data, 0, nullptr)) {
    throw std::runtime_error(image.message);
  }
}

Png read_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error(image.message);
  Png png;
  png.width = image.width;
  png.height = image.height;
  // Must come before the next assignment: until then format describes the file, afterwards the
  // layout asked of libpng, which also sets the buffer size. A 4x3 picture takes 48 bytes.
  png.has_alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  png.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, png.rgba.data(), 0, nullptr)) {
    throw std::runtime_error(image.message);
  }
  return png;
}

}  // namespace kvrn::test
