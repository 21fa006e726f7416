// Program entry; replaced by the main window's entry in a later step.
int main() { return 0; }
