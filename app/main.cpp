// Placeholder launcher until the platform lands.
int main() { return 0; }
