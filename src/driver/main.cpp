#include <cstdio>

int main(int, char **)
{
    std::printf("demoplay: the player is not built yet\n");
    return 0;
}
