/* Resource numbers of the skin library image and the 33 skins (RCDATA); read by C++ and by windres.
   resources/skins/CMakeLists.txt reads the numbers from here for the resource script. */
#ifndef YSL_SKIN_RESOURCES_H
#define YSL_SKIN_RESOURCES_H

#define YSL_RES_SKIN_LIBRARY 300
#define YSL_RES_FIRST_SKIN 301 /* skin n is YSL_RES_FIRST_SKIN + n - 1 */
#define YSL_SKIN_COUNT 33

#endif
