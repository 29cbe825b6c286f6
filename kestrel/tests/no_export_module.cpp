// A well-formed shared library that is not a component: it exports no DllGetClassObject.
extern "C" int KestrelTestNotAComponent() { return 42; }
