// The translation unit the shared precompiled headers are made for.
int main() {
  return 0;
}
