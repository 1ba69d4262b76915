// Runs a command and writes its peak resident set in KB as the last line of
// standard error; exits with the command's status (125 when it could not be
// run, 126 when it did not exit). A small process of its own, so that the
// peak is the command's and not that of a large parent it was forked from.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: peak_resident COMMAND [ARGUMENT ...]\n");
        return 125;
    }
    pid_t pid = fork();
    if (pid < 0) return 125;
    if (pid == 0) {
        execv(argv[1], argv + 1);
        _exit(125);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return 125;
    std::fprintf(stderr, "peak resident %ld KB\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 126;
}
