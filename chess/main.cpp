// Program entry of the Tavolen engine.
int main() { return 0; }
