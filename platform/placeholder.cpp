// Placeholder until the platform lands.
namespace platform { int placeholder() { return 0; } }
