#include <cstdio>

int main(int, char **)
{
    std::fprintf(stderr, "demoplay-inspect: not built yet\n");
    return 1;
}
