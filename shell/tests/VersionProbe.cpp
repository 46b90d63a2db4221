// A program that carries nothing but its version record.
int main() { return 0; }
