# Mends the Turtle files that the framework's LV2 helper writes into the
# bundle: the plug-in is a compressor (hosts list it with the compressors,
# not as a bare plug-in), the maker has no e-mail address (an empty one reads
# as the bundle's own file), and the one unnamed program is no preset (it
# would be a blank entry in hosts' preset menus).
# Usage: cmake -DBUNDLE=<path to Vesk.lv2> -P Lv2Metadata.cmake
foreach(name dsp manifest)
    file(READ "${BUNDLE}/${name}.ttl" ${name})
endforeach()

string(REPLACE "\ta lv2:Plugin ;\n" "\ta lv2:Plugin , lv2:CompressorPlugin ;\n" dsp "${dsp}")
string(REPLACE "\t\tfoaf:mbox <> ;\n" "" dsp "${dsp}")
string(REGEX REPLACE "\n<[^\n]*:preset[0-9]+>\n.*$" "\n" manifest "${manifest}")

foreach(name dsp manifest)
    file(WRITE "${BUNDLE}/${name}.ttl" "${${name}}")
endforeach()
