// Keeps the app library non-empty whatever else the folder holds.
namespace parkline_app_anchor { int anchor = 0; }
