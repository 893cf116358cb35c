#pragma once
// The readable, property-list-like text that collections give as their
// description:
//     {
//         name = "Red bird";
//         sizes = (
//             1,
//             2.5
//         );
//     }
// Strings are quoted (with \" \\ \n \t \r escapes) unless they are a plain
// word of letters, digits and "_$./:-".
#include <string>

class NSObject;

std::string NSDescriptionWithIndent(const NSObject* object, unsigned level);
