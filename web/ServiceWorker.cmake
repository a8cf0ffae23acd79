# Writes the service worker (sw.js, from web/sw.js) into the browser build: the files the game
# needs and a version made from their contents, so each new build's worker caches its files
# as a whole under a name of its own.
#   cmake -DBUILD=<build/web> -DTEMPLATE=<web/sw.js> -P ServiceWorker.cmake
set(files parkline.html parkline.js parkline.wasm parkline.data manifest.webmanifest
          icon-32.png icon-180.png icon-192.png icon-512.png icon-maskable-512.png)
set(contents "")
foreach(f IN LISTS files)
  file(SHA256 "${BUILD}/${f}" hash)
  string(APPEND contents "${f} ${hash}\n")
endforeach()
string(SHA256 version "${contents}")
string(SUBSTRING "${version}" 0 16 PARKLINE_VERSION)
list(TRANSFORM files PREPEND "'")
list(TRANSFORM files APPEND "'")
list(JOIN files ", " PARKLINE_FILES)
configure_file("${TEMPLATE}" "${BUILD}/sw.js" @ONLY)
