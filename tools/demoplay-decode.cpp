#include <cstdio>

int main(int, char **)
{
    std::fprintf(stderr, "demoplay-decode: not built yet\n");
    return 1;
}
