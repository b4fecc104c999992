#include <cstdio>

int main()
{
    std::puts("nocterra-cli: not ready");
    return 0;
}
