#pragma once

namespace solvane {

// Every feature registers its locations, home tabs, dialog kinds and pages once, before the
// first page. Calling it again changes nothing.
void registerFeatures();

} // namespace solvane
