// Boost.JSON ships no compiled library here: its implementation is built once, in this file.
#include <boost/json/src.hpp>
