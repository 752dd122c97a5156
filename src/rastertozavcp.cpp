// Process entry; the driver arrives with the page loop.
int main() { return 0; }
