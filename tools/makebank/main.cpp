// Placeholder until the bank builder lands.
int main() { return 0; }
