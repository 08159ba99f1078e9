#!/usr/bin/env python3
"""One home per subsystem: moves the sources, tests, benchmarks and fuzz targets into their folders.

Run once from the repository root on a clean tree, then build and test:

    python3 scripts/relayout.py --check      # only the checks: unmapped files, changed build files, clashes
    python3 scripts/relayout.py              # git mv, #include paths, renamed classes, build files, docs
    python3 scripts/relayout.py --readmes-from fix-layout   # also adds the folder READMEs of that revision

What it does, in order:
  1. builds the table old path -> new path from the tables below (and the renamed classes);
  2. fails, listing them, on files in the folders being split that the tables do not place (add them to the
     tables), on build files that changed since the tables were written (CMAKE_REPLACED: merge by hand, or
     --force-build-files to overwrite them), and on new class names that already exist;
  3. git mv of every file;
  4. rewrites every #include "..." in src/, tests/, bench/, fuzz/ (resolved the way the compiler does: next
     to the including file first, then below src/) to the file's new place;
  5. renames the classes (whole words; the WebSocket transport's names only in files that reach the
     WebSocket code, every hit printed);
  6. rewrites old paths named in text (comments, docs, shell scripts, CMake files) to the new ones;
  7. writes the build files of bench/ and fuzz/, and the few edits of tests/CMakeLists.txt, the benchmark
     scripts, README.md and src/bridge/README.md.
It is meant to be deleted after use.
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys

ROOT = os.getcwd()
CODE_EXT = ('.h', '.hpp', '.cpp', '.cc', '.c', '.inl')
TEXT_EXT = CODE_EXT + ('.md', '.sh', '.py', '.txt', '.cmake', '.lua', '.js', '.json', '.dict')
TEXT_NAMES = ('CMakeLists.txt', 'Makefile')

# --------------------------------------------------------------------------------------------------------
# Sources. Each name is a base name: its .h and .cpp (whichever exist) move together. "Old=New" renames.
# --------------------------------------------------------------------------------------------------------
SRC = {
    'src/engine': {
        'object': '''Behaviour Component Engine EngineObject LifeCycle LiveComponents MainQueue Routine
                     RoutineScheduler Time AsyncOperation''',
        'scene': '''SceneObject Transform RectTransform RectTransformUtility RectValue Scene SceneCatalog
                    SceneManager PrefabLoader Instantiator''',
        'asset': '''Asset AssetTypes Bundle BundleBinding BundleManifest Package Packer PackerArchive Signing
                    Texture Texture2D Sprite Font Material WidgetValues=ValueConversions ZipEntryReader''',
        'platform': '''SdlPlatform NullPlatform PlatformBackend PlatformInputSink PlatformSignals PlatformSink
                       Input InputScript KeyCode TouchInfo Screen Application Settings Preferences''',
        'render': '''Renderer RendererAffine RendererDrawList RendererFrame RendererQuad RendererRaster
                     RendererRegistry RendererText Camera''',
        'ui': '''Canvas Graphic MaskableGraphic Image RawImage Text Mask BaseMeshEffect Outline Shadow
                 Selectable Button Toggle ToggleGroup Slider Scrollbar ScrollRect InputField UIEvent''',
        'event': 'EventSystem Raycaster RaycastResult RaycastFilter PointerEventData PointerEventHandlers',
        'world': 'SpriteRenderer TextMesh ParticleSystem Collider2D',
    },
    'src/res': {
        'util': '''Util UtilCore UtilFiles UtilHash UtilInit UtilNetwork UtilNumbers UtilPhysics UtilRandom
                   UtilScene UtilScripts UtilTime AndroidChannel MonoSingleton SingletonObject AtomicFile''',
        'http': '''HttpTransport CurlTransport CurlEasy HttpTransportNull=NullHttpTransport
                   HttpTransportSettings''',
        'bundles': 'ResourceManager ResourceManagerRoutines ResourceManagerState',
        'download': 'DownloadClient ThreadDownloadFile ThreadManager ThreadManagerHost',
        'image': '''ImageUpDownLoader ImageUpDownLoaderAnswer ImageUpDownLoaderBinding
                    ImageUpDownLoaderFiles''',
        '.': 'Seams',
    },
    'src/net': {
        'buffer': 'ByteArray ByteBuffer Utf8',
        'crypto': 'AESUtil AesCipher Base64 MD5Util RSAUtil RsaKey XXTEA',
        'websocket': '''BeastLoop BeastSession BeastTransport BeastWebSocket GameFrame Protocal WebSocket
                        WebSocketClient WsUrl Transport=WsTransport NullTransport=NullWsTransport
                        TransportConfig=WsTransportConfig''',
        'http': 'HttpManager',
        'data': 'CsvConfig CsvItem CsvRows FilterHelper FilterWordIndex XXTeaFile TextAssetSource',
    },
    'src/bridge': {
        'modules': 'NativeModules PbModule StructModule',
    },
    'src/app': {
        '.': 'HostScript=ScriptedHost',
    },
}
# Folders whose every file must be placed by the tables (other folders keep what the tables do not name).
SPLIT_SRC = ['src/engine', 'src/res', 'src/net']

# Tests: file names as they are (with extension), in the folder of the code they test. Test support used by
# one subfolder lives in it; support shared by several stays at the top of the library's test folder.
TESTS = {
    'tests/engine': {
        'object': 'LifeCycleTest.cpp RoutineTest.cpp EngineApiTest.cpp',
        'scene': 'TransformTest.cpp SceneManagerTest.cpp PrefabTest.cpp PrefabUITest.cpp',
        'asset': '''BundleTest.cpp BundleManifestTest.cpp PackageTest.cpp PackerTest.cpp SigningTest.cpp
                    TextureTest.cpp ZipLimitsTest.cpp BundleTestFiles.h=BundleTestSupport.h''',
        'platform': '''ApplicationTest.cpp InputScriptTest.cpp KeyCodeTest.cpp PlatformBackendTest.cpp
                       PreferencesTest.cpp SettingsTest.cpp PlatformTestSupport.h
                       helpers/CMakeLists.txt helpers/PlatformTestChild.cpp''',
        'render': 'RendererTest.cpp CameraTest.cpp',
        'ui': '''GraphicTest.cpp InputFieldTest.cpp ScrollRectTest.cpp ScrollbarTest.cpp SliderTest.cpp
                 ToggleTest.cpp UIEventTest.cpp''',
        'event': 'EventSystemTest.cpp',
        '.': 'SceneTestSupport.h SceneTestSupport.cpp UITestSupport.h UITestSupport.cpp',
    },
    'tests/res': {
        'util': '''UtilCoreTest.cpp UtilFilesTest.cpp UtilHashTest.cpp UtilNetworkTest.cpp UtilNumbersTest.cpp
                   UtilPhysicsTest.cpp UtilRandomTest.cpp UtilSceneTest.cpp UtilScriptsTest.cpp
                   UtilTimeTest.cpp MonoSingletonTest.cpp SingletonObjectTest.cpp''',
        'http': 'CurlEasyTest.cpp HttpTransportSettingsTest.cpp HttpTransportTest.cpp',
        'bundles': '''ResourceManagerTest.cpp ResourceManagerAsyncTest.cpp ResourceManagerBindingTest.cpp
                      ResourceManagerTestSupport.h''',
        'download': 'ThreadDownloadFileTest.cpp ThreadManagerTest.cpp',
        'image': '''ImageUpDownLoaderTest.cpp ImageUpDownLoaderAnswerTest.cpp ImageUpDownLoaderFilesTest.cpp
                    ImageUpDownLoaderUploadTest.cpp ImageUpDownLoaderTestSupport.h''',
        '.': '''TempFolder.h=TempFolderTestSupport.h HttpTransportPeer.h=HttpPeerTestSupport.h
                FileSizeLimit.h=FileSizeLimitTestSupport.h SeamsTest.cpp''',
    },
    'tests/net': {
        'buffer': 'ByteBufferTest.cpp',
        'crypto': 'SessionCryptoTest.cpp XXTEATest.cpp',
        'websocket': '''GameFrameTest.cpp WebSocketClientTest.cpp TransportSettingsTest.cpp=WsTransportSettingsTest.cpp
                        ConnectionHarness.h=ConnectionTestSupport.h ConnectionHarness.cpp=ConnectionTestSupport.cpp
                        GamePeer.h=GamePeerTestSupport.h GamePeer.cpp=GamePeerTestSupport.cpp''',
        'http': 'HttpManagerTest.cpp',
        'data': 'CsvConfigTest.cpp CsvRowsTest.cpp FilterHelperTest.cpp XXTeaFileTest.cpp',
        '.': 'NetTestUtil.h=NetTestSupport.h',
    },
    'tests/bridge': {
        'modules': 'NativeModulesTest.cpp',
        '.': '''BridgeFixture.h=BridgeTestSupport.h TestClasses.h=BridgeClassesTestSupport.h
                TestClasses.cpp=BridgeClassesTestSupport.cpp''',
    },
    'tests/app': {
        '.': 'HostScriptTest.cpp=ScriptedHostTest.cpp',
    },
}
SPLIT_TESTS = ['tests/engine', 'tests/res', 'tests/net']

# Benchmarks and fuzz targets: whole paths. None: the file goes (its content is in the new build files).
PATHS = {
    'bench/engine/FrameBench.cpp': 'bench/engine/object/FrameBench.cpp',
    'bench/ui/UIBench.cpp': 'bench/engine/ui/UIBench.cpp',
    'bench/bundles/BundleBench.cpp': 'bench/engine/asset/BundleBench.cpp',
    'bench/bundles/CMakeLists.txt': None,
    'bench/bridge/BridgeBench.cpp': 'bench/bridge/BridgeBench.cpp',
    'bench/host/MessageCenterBench.cpp': 'bench/host/MessageCenterBench.cpp',
    'bench/components/ComponentBench.cpp': 'bench/host/ComponentBench.cpp',
    'bench/resources/ResourceBench.cpp': 'bench/res/bundles/ResourceBench.cpp',
    'bench/http/HttpPeerBench.cpp': 'bench/res/http/HttpPeerBench.cpp',
    'bench/http/run.sh': 'bench/res/http/run.sh',
    'bench/http/CMakeLists.txt': None,
    'bench/data/CsvBench.cpp': 'bench/net/data/CsvBench.cpp',
    'bench/data/FilterBench.cpp': 'bench/net/data/FilterBench.cpp',
    'bench/data/CMakeLists.txt': None,
    'bench/net/AesBench.cpp': 'bench/net/crypto/AesBench.cpp',
    'bench/net/ByteBufferBench.cpp': 'bench/net/buffer/ByteBufferBench.cpp',
    'bench/net/EchoPeer.cpp': 'bench/net/websocket/EchoPeer.cpp',
    'bench/net/RoundTripClient.cpp': 'bench/net/websocket/RoundTripClient.cpp',
    'bench/net/node_client.js': 'bench/net/websocket/node_client.js',
    'bench/net/roundtrip.sh': 'bench/net/websocket/roundtrip.sh',
    'bench/net/CMakeLists.txt': None,
    'bench/boot/BootMinimal.cpp': 'bench/app/BootMinimal.cpp',
    'bench/boot/boot_bench.sh': 'bench/app/boot_bench.sh',
    'bench/boot/CMakeLists.txt': None,
    'bench/CMakeLists.txt': 'bench/CMakeLists.txt',

    'fuzz/CMakeLists.txt': 'fuzz/CMakeLists.txt',
    'fuzz/fuzz_receive.cpp': 'fuzz/net/fuzz_receive.cpp',
    'fuzz/fuzz_byte_buffer.cpp': 'fuzz/net/fuzz_byte_buffer.cpp',
    'fuzz/fuzz_rsa_keys.cpp': 'fuzz/net/fuzz_rsa_keys.cpp',
    'fuzz/fuzz_base64.cpp': 'fuzz/net/fuzz_base64.cpp',
    'fuzz/data/fuzz_csv.cpp': 'fuzz/net/fuzz_csv.cpp',
    'fuzz/data/fuzz_xxtea.cpp': 'fuzz/net/fuzz_xxtea.cpp',
    'fuzz/data/CMakeLists.txt': None,
    'fuzz/http/fuzz_http_status_line.cpp': 'fuzz/res/fuzz_http_status_line.cpp',
    'fuzz/http/fuzz_picture_header.cpp': 'fuzz/res/fuzz_picture_header.cpp',
    'fuzz/http/CMakeLists.txt': None,
    'fuzz/images/UploadAnswerFuzzer.cpp': 'fuzz/res/fuzz_upload_answer.cpp',
    'fuzz/images/upload_answer.dict': 'fuzz/res/upload_answer.dict',
    'fuzz/images/CMakeLists.txt': None,
    'fuzz/manifest/ManifestFuzzer.cpp': 'fuzz/engine/fuzz_manifest.cpp',
    'fuzz/manifest/manifest.dict': 'fuzz/engine/manifest.dict',
    'fuzz/manifest/CMakeLists.txt': None,
}
# Folders of seeds: every file below the old folder moves below the new one.
DIRS = {
    'fuzz/corpus/receive': 'fuzz/net/corpus/receive',
    'fuzz/corpus/byte_buffer': 'fuzz/net/corpus/byte_buffer',
    'fuzz/corpus/rsa_keys': 'fuzz/net/corpus/rsa_keys',
    'fuzz/corpus/base64': 'fuzz/net/corpus/base64',
    'fuzz/corpus/csv': 'fuzz/net/corpus/csv',
    'fuzz/corpus/xxtea': 'fuzz/net/corpus/xxtea',
    'fuzz/data/corpus': 'fuzz/net/corpus',
    'fuzz/http/corpus': 'fuzz/res/corpus',
    'fuzz/images/corpus': 'fuzz/res/corpus/upload_answer',
    'fuzz/manifest/corpus': 'fuzz/engine/corpus/manifest',
}
# Every file below these must be placed (bench/ and fuzz/ are rebuilt whole).
SPLIT_TREES = ['bench', 'fuzz']
# New layout files that may already exist below SPLIT_TREES (a second run, or targets added in the new style).
NEW_STYLE = [re.compile(r'^fuzz/(engine|net|res|core|bridge|host|app)/(fuzz_\w+\.cpp|\w+\.dict|CMakeLists\.txt|corpus/.+)$'),
             re.compile(r'^fuzz/replay/ReplayMain\.cpp$'),
             re.compile(r'^bench/(app|bridge|host|core|engine/\w+|res/\w+|net/\w+)/[^/]+$')]

# Class names: old -> new, whole words. (file base names follow SRC)
RENAMES_EVERYWHERE = {
    'HostScript': 'ScriptedHost',
    'HttpTransportNull': 'NullHttpTransport',
    'WidgetValues': 'ValueConversions',
}
# The WebSocket transport's names, only in files that reach the WebSocket code (HttpTransport stays).
RENAMES_WEBSOCKET = {
    'TransportConfig': 'WsTransportConfig',
    'FakeTransport': 'FakeWsTransport',
    'NullTransport': 'NullWsTransport',
    'Transport': 'WsTransport',
}
WEBSOCKET_DIR_NEW = 'src/net/websocket/'

# Small edits of text: (file after the move, old text, new text). Each old text must be found once at least.
EDITS = [
    ('bench/app/boot_bench.sh', '"$build/bench/boot/boot_minimal"', '"$build/bench/boot_minimal"'),
    ('bench/res/http/run.sh', '"$build/bench/http/http_peer_bench"', '"$build/bench/http_peer_bench"'),
    ('bench/net/websocket/roundtrip.sh', 'peer="$build/bench/net/net_echo_peer"', 'peer="$build/bench/net_echo_peer"'),
    ('bench/net/websocket/roundtrip.sh', 'client="$build/bench/net/net_roundtrip_client"',
     'client="$build/bench/net_roundtrip_client"'),
    ('bench/net/websocket/roundtrip.sh', 'node_dir="$build/bench/net/node"', 'node_dir="$build/bench/node"'),
    ('scripts/bench.sh', 'find "$root/bench" -maxdepth 2 -name \'*.sh\'', 'find "$root/bench" -name \'*.sh\''),
    ('tests/CMakeLists.txt',
     'file(GLOB helper_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/helpers/CMakeLists.txt)',
     'file(GLOB_RECURSE helper_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*CMakeLists.txt)\n'
     'list(FILTER helper_lists INCLUDE REGEX "/helpers/CMakeLists.txt$")'),
    ('tests/CMakeLists.txt', '# One test executable per library folder: tests/<folder>/*.cpp.',
     '# One test executable per library folder: tests/<folder>/**/*.cpp, in subfolders like the sources.'),
    ('src/engine/asset/ValueConversions.h', '// Conversions the widgets share for the values prefabs and scripts',
     '// Conversions the components share for the values prefabs and scripts'),
    ('README.md', '`build-fuzz/fuzz/fuzz_receive -max_total_time=60`',
     '`build-fuzz/fuzz/net/fuzz_receive -max_total_time=60 fuzz/net/corpus/receive`'),
    ('README.md', 'every `bench_*` executable and `bench/*/*.sh` script',
     'every `bench_*` executable and `bench/**/*.sh` script'),
    ('src/bridge/README.md', '`NativeModules`, `PbModule`, `StructModule`',
     '`modules/` (`NativeModules`, `PbModule`, `StructModule`)'),
    ('src/bridge/README.md', '(NativeModules.h)', '(modules/NativeModules.h)'),
]

# --------------------------------------------------------------------------------------------------------
# Build files written whole. Each is written only when the file it replaces is as the tables expect
# (sha256 prefix of the old file, or None when the file is new); otherwise the run fails and names it.
# --------------------------------------------------------------------------------------------------------
CMAKE_EXPECTED = {
    'bench/CMakeLists.txt': '2334f721dd6d1972',
    'bench/boot/CMakeLists.txt': '1cb0a5601105c424',
    'bench/bundles/CMakeLists.txt': '4b7573eed6f4047d',
    'bench/data/CMakeLists.txt': 'a6d9a38cfa691740',
    'bench/http/CMakeLists.txt': 'f871da43f906a2de',
    'bench/net/CMakeLists.txt': 'e7c0af2d37ca0461',
    'fuzz/CMakeLists.txt': '55abee6d39804e34',
    'fuzz/data/CMakeLists.txt': '3e16204dad1ba089',
    'fuzz/http/CMakeLists.txt': 'e2ddadf8d6867aa3',
    'fuzz/images/CMakeLists.txt': '3d89b0344c2660fd',
    'fuzz/manifest/CMakeLists.txt': '90ac8448a38d41c5',
}

CMAKE_REPLACED = {}
CMAKE_REPLACED['bench/CMakeLists.txt'] = r'''# Benchmarks, in folders like the sources (bench/<folder>/[<subfolder>/]). Every program has its own main
# and is named here; the executables land in the build's bench/ folder, where scripts/bench.sh finds them.
find_package(benchmark REQUIRED)

set(bench_engine_libs hearth_core hearth_engine)
set(bench_bridge_libs ${bench_engine_libs} hearth_bridge)
set(bench_host_libs ${bench_bridge_libs} hearth_host)
set(bench_res_libs ${bench_host_libs} hearth_res)
set(bench_net_libs ${bench_res_libs} hearth_net)

# A Google Benchmark program: its name, its source, the libraries it is made of.
function(hearth_bench name source)
  add_executable(${name} ${source})
  hearth_link(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE benchmark::benchmark)
endfunction()

hearth_bench(bench_engine engine/object/FrameBench.cpp ${bench_engine_libs})
hearth_bench(bench_ui engine/ui/UIBench.cpp ${bench_engine_libs})
# Bundle open and asset load figures.
hearth_bench(bench_bundles engine/asset/BundleBench.cpp ${bench_engine_libs})
hearth_bench(bench_bridge bridge/BridgeBench.cpp ${bench_bridge_libs})
hearth_bench(bench_host host/MessageCenterBench.cpp ${bench_host_libs})
hearth_bench(bench_components host/ComponentBench.cpp ${bench_host_libs})
hearth_bench(bench_resources res/bundles/ResourceBench.cpp ${bench_res_libs})

# Side-by-side runs against the local HTTP peer (not a Google Benchmark: it prints its own figures; run by
# bench/res/http/run.sh).
add_executable(http_peer_bench res/http/HttpPeerBench.cpp)
hearth_link(http_peer_bench ${bench_net_libs})
target_compile_definitions(http_peer_bench PRIVATE HEARTH_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

# The configuration tables and the text filter. Hyperscan is measured beside the filter where it is
# installed (x86 only); the shell itself never links it.
hearth_bench(bench_csv net/data/CsvBench.cpp ${bench_net_libs})
hearth_bench(bench_filter net/data/FilterBench.cpp ${bench_net_libs})
pkg_check_modules(HYPERSCAN QUIET IMPORTED_TARGET libhs)
if(HYPERSCAN_FOUND)
  target_link_libraries(bench_filter PRIVATE PkgConfig::HYPERSCAN)
  target_compile_definitions(bench_filter PRIVATE HEARTH_BENCH_HYPERSCAN=1)
else()
  message(STATUS "Hyperscan not found: the filter benchmark runs without its comparison")
endif()

# The game connection: the session cipher, the byte buffer from scripts, and the round trips against an
# echo peer (bench/net/websocket/roundtrip.sh runs the C++ client, a Node.js client and raw TCP side by side).
hearth_bench(bench_net_aes net/crypto/AesBench.cpp ${bench_net_libs})
hearth_bench(bench_net_bytebuffer net/buffer/ByteBufferBench.cpp ${bench_net_libs})
add_executable(net_echo_peer net/websocket/EchoPeer.cpp)
hearth_link(net_echo_peer ${bench_net_libs})
add_executable(net_roundtrip_client net/websocket/RoundTripClient.cpp)
hearth_link(net_roundtrip_client ${bench_net_libs})

# The boot figure's floor (run by bench/app/boot_bench.sh, not a Google Benchmark): LuaJIT and the
# distribution's Lua modules only, nothing of the shell.
add_executable(boot_minimal app/BootMinimal.cpp)
target_link_libraries(boot_minimal PRIVATE PkgConfig::LUAJIT lua5.1-cjson lua5.1-lpeg lua5.1-socket lua5.1-mime)
'''

CMAKE_REPLACED['fuzz/CMakeLists.txt'] = r'''# Fuzz targets, one folder per library: fuzz/<folder>/fuzz_<thing>.cpp with LLVMFuzzerTestOneInput, its
# seeds in fuzz/<folder>/corpus/<thing>/ and, where it has one, its dictionary in fuzz/<folder>/<thing>.dict.
# Each is built one of two ways.
#  - HEARTH_FUZZ=ON (clang only): a libFuzzer executable with AddressSanitizer and UndefinedBehaviorSanitizer.
#    Configure a build of its own:
#      cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DHEARTH_FUZZ=ON
#    then run e.g.  build-fuzz/fuzz/net/fuzz_receive -max_total_time=60 SCRATCH fuzz/net/corpus/receive
#    (SCRATCH: an empty folder for what the run finds; the seeds stay as they are).
#  - otherwise (any compiler, the normal build): a replay executable (replay/ReplayMain.cpp) that runs the
#    target once on every seed of its corpus.
# Either way the corpus runs once as the test fuzz.<name> (the target's name without "fuzz_"); the libFuzzer
# build runs it with -runs=0.
if(HEARTH_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "HEARTH_FUZZ needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
endif()

set(fuzz_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
if(HEARTH_FUZZ)
  # The code under test is instrumented too, so coverage guides the fuzzer through it. The engine, bridge and
  # host layers are linked as they are: clang 14 cannot instrument their coroutines ("Cannot represent a
  # difference across sections"), and nothing under test here runs in them.
  foreach(lib hearth_core hearth_res hearth_net)
    target_compile_options(${lib} PRIVATE ${fuzz_flags})
  endforeach()
endif()

# hearth_fuzz_target(<target> CORPUS <folder> SOURCES <files...> [LIBRARIES <libraries...>]
#                    [FUZZ_COMPILE <flags...>] [FUZZ_LINK <flags...>])
# FUZZ_COMPILE and FUZZ_LINK apply to the libFuzzer build only.
function(hearth_fuzz_target target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CORPUS" "SOURCES;LIBRARIES;FUZZ_COMPILE;FUZZ_LINK")
  if(NOT IS_DIRECTORY ${arg_CORPUS})
    message(FATAL_ERROR "fuzz target ${target}: no corpus folder ${arg_CORPUS}")
  endif()
  if(HEARTH_FUZZ)
    add_executable(${target} ${arg_SOURCES})
    target_compile_options(${target} PRIVATE ${arg_FUZZ_COMPILE})
    target_link_options(${target} PRIVATE ${arg_FUZZ_LINK})
    set(replay_args -runs=0)
  else()
    add_executable(${target} ${arg_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay/ReplayMain.cpp)
    set(replay_args)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  if(arg_LIBRARIES)
    hearth_link(${target} ${arg_LIBRARIES})
  endif()
  if(HEARTH_TESTS)
    string(REGEX REPLACE "^fuzz_" "" name ${target})
    add_test(NAME fuzz.${name} COMMAND ${target} ${replay_args} ${arg_CORPUS})
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 120)
  endif()
endfunction()

# A target over the shell's libraries: fuzz_<thing>.cpp of the folder it is called in, with corpus/<thing>/.
set(HEARTH_FUZZ_LIBS hearth_core hearth_engine hearth_bridge hearth_host hearth_res hearth_net)
function(hearth_fuzz name)
  hearth_fuzz_target(fuzz_${name} CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}
                     SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_${name}.cpp LIBRARIES ${HEARTH_FUZZ_LIBS}
                     FUZZ_COMPILE ${fuzz_flags} FUZZ_LINK -fsanitize=fuzzer,address,undefined)
endfunction()

add_subdirectory(engine)
add_subdirectory(net)
add_subdirectory(res)
'''

CMAKE_REPLACED['fuzz/net/CMakeLists.txt'] = r'''# The game connection's receive path, the byte buffer, the session keys, Base64, the configuration tables
# and the encrypted file store.
foreach(name receive byte_buffer rsa_keys base64 csv xxtea)
  hearth_fuzz(${name})
endforeach()
'''

CMAKE_REPLACED['fuzz/res/CMakeLists.txt'] = r'''# What HTTP peers send: status lines and answer text, picture headers, and the upload endpoint's answer.
hearth_fuzz(http_status_line)
hearth_fuzz(picture_header)

# The upload answer reader (res/image/ImageUpDownLoaderAnswer) is one source over the JSON library; it is
# compiled into the target so that the fuzzer's coverage instrumentation guides the search through it, and
# nothing else of the shell is needed. Run e.g.
#   build-fuzz/fuzz/res/fuzz_upload_answer -dict=fuzz/res/upload_answer.dict -max_total_time=300 \
#         SCRATCH fuzz/res/corpus/upload_answer
set(upload_answer_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
hearth_fuzz_target(fuzz_upload_answer CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/upload_answer
                   SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_upload_answer.cpp
                           ${CMAKE_SOURCE_DIR}/src/res/image/ImageUpDownLoaderAnswer.cpp
                   LIBRARIES nlohmann_json::nlohmann_json
                   FUZZ_COMPILE ${upload_answer_flags} FUZZ_LINK ${upload_answer_flags})
'''

CMAKE_REPLACED['fuzz/engine/CMakeLists.txt'] = r'''# The dependency manifest reader (engine/asset/BundleManifest). Run e.g.
#   build-fuzz/fuzz/engine/fuzz_manifest -dict=fuzz/engine/manifest.dict -max_total_time=300 \
#         SCRATCH fuzz/engine/corpus/manifest
#
# The reader's own sources (and the asset-type table, name helpers, bounded entry reader and settings it
# uses) are compiled into the target with the fuzzer's coverage instrumentation, which is what guides the
# search; linking hearth_engine instead would leave them uninstrumented. Nothing else of the engine is needed.
set(manifest_sources
  ${CMAKE_SOURCE_DIR}/src/engine/asset/BundleManifest.cpp
  ${CMAKE_SOURCE_DIR}/src/engine/asset/AssetTypes.cpp
  ${CMAKE_SOURCE_DIR}/src/engine/asset/Package.cpp
  ${CMAKE_SOURCE_DIR}/src/engine/asset/ZipEntryReader.cpp
  ${CMAKE_SOURCE_DIR}/src/engine/platform/Settings.cpp)
# Every UndefinedBehaviorSanitizer check but the dynamic-type one (vptr), which would need the bundle class's
# type information, and so the whole bundle code, linked in for a pointer the reader only passes through.
set(manifest_flags -fsanitize=fuzzer,address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)

hearth_fuzz_target(fuzz_manifest CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/manifest
                   SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_manifest.cpp ${manifest_sources}
                   LIBRARIES hearth_core PkgConfig::LIBZIP nlohmann_json::nlohmann_json
                   FUZZ_COMPILE ${manifest_flags} FUZZ_LINK ${manifest_flags})
if(HEARTH_SANITIZE AND NOT HEARTH_FUZZ)
  # The sanitizer build's replay: the same reason, the bundle class's type information is not linked in.
  target_compile_options(fuzz_manifest PRIVATE -fno-sanitize=vptr)
endif()
'''

README_LAYOUT = r'''```
src/core/              values, the type registry and its class builder, math, log, errors
src/engine/            the engine layer, one library in subfolders:
  object/              engine objects, components, behaviours, life cycle, the frame loop, routines, time,
                       the main queue, async operations
  scene/               scene objects, transforms, rect transforms, scenes, prefabs, instantiation
  asset/               assets, bundles, the manifest, packages, packing, signing, textures, sprites, fonts,
                       materials, the value-to-asset conversions
  platform/            platform backends (SDL, null), input, scripted input, key codes, screen, application,
                       settings, preferences
  render/              the software renderer, cameras
  ui/                  canvases, graphics, images, texts, masks, effects, selectables and the controls
  event/               the event system, raycasting, pointer-event data and handler interfaces
  world/               sprite renderers, text meshes, particle systems, 2D colliders
src/bridge/            the Lua runtime bridge; modules/ for pb, struct and the module openers; lua/ for its
                       own start-up scripts
src/host/              the script host: manager, loader, beats and waits, components, message center,
                       binding pass
src/res/               util/ (the utility service, singletons), http/ (transport, curl, null backend,
                       settings), bundles/ (the asset bundle service), download/, image/ (the image cache)
src/net/               buffer/, crypto/, websocket/ (client, frame, transport and its Beast and null backends),
                       http/ (HttpManager over res/http), data/ (CSV tables, text filter, encrypted file store)
src/app/               the `hearth` command line, and the one place where seams between libraries are installed
games/demo/            the demo game
tests/                 unit tests per library in the folders of the sources (tests/engine/ui/...), script
                       tests (tests/games), protocol peers (tests/peers); test helpers are *TestSupport files
bench/                 benchmarks, in the folders of the sources (bench/net/websocket/...)
fuzz/                  libFuzzer targets: fuzz/<folder>/fuzz_<thing>.cpp, seeds in fuzz/<folder>/corpus/<thing>/
```
Every folder of src/ has a README.md: what to use for what.
'''


# --------------------------------------------------------------------------------------------------------
def die(lines, head):
    print('relayout: ' + head, file=sys.stderr)
    for l in lines:
        print('  ' + l, file=sys.stderr)
    sys.exit(1)


def git(*args, check=True):
    r = subprocess.run(['git'] + list(args), cwd=ROOT, capture_output=True, text=True)
    if check and r.returncode != 0:
        die([r.stderr.strip()], 'git %s failed' % ' '.join(args))
    return r.stdout


def tree_files():
    out = git('ls-files', '-z', '--cached', '--others', '--exclude-standard')
    return sorted(p for p in set(out.split('\0')) if p and os.path.isfile(os.path.join(ROOT, p)))


def sha(path):
    with open(os.path.join(ROOT, path), 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()[:16]


def split_entries(text):
    for word in text.split():
        old, _, new = word.partition('=')
        yield old, (new or old)


def build_table(files):
    """old path -> new path (None: deleted), plus notes for names that had no file."""
    fileset = set(files)
    table, missing = {}, []
    for folder, groups in SRC.items():
        for sub, names in groups.items():
            dest = folder if sub == '.' else folder + '/' + sub
            for old, new in split_entries(names):
                hits = 0
                for ext in ('.h', '.cpp'):
                    p = '%s/%s%s' % (folder, old, ext)
                    if p in fileset:
                        table[p] = '%s/%s%s' % (dest, new, ext)
                        hits += 1
                if not hits:
                    missing.append('%s/%s.{h,cpp}' % (folder, old))
    for folder, groups in TESTS.items():
        for sub, names in groups.items():
            dest = folder if sub == '.' else folder + '/' + sub
            for old, new in split_entries(names):
                p = folder + '/' + old
                if p in fileset:
                    table[p] = dest + '/' + new
                else:
                    missing.append(p)
    for old, new in PATHS.items():
        if old in fileset:
            table[old] = new
        elif new is not None:
            missing.append(old)
    for old_dir, new_dir in DIRS.items():
        for p in files:
            if p.startswith(old_dir + '/'):
                table[p] = new_dir + p[len(old_dir):]
    # Entries where old == new are no moves, only files the tables place where they are.
    return table, missing


def unplaced(files, table):
    bad = []
    for p in files:
        if p in table or os.path.basename(p) == 'README.md':
            continue
        d = os.path.dirname(p)
        if d in SPLIT_SRC or d in SPLIT_TESTS:
            bad.append(p)
        elif any(p.startswith(t + '/') for t in SPLIT_TREES) and not any(r.match(p) for r in NEW_STYLE):
            bad.append(p)
    return bad


INCLUDE_RE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(")', re.M)


def rewrite_includes(text, old_path, new_path, oldset, table):
    old_dir, new_dir = os.path.dirname(old_path), os.path.dirname(new_path)

    def repl(m):
        inc = m.group(2)
        local = os.path.normpath(os.path.join(old_dir, inc))
        if local in oldset:
            target = table.get(local, local)
            if target is None:
                return m.group(0)
            if target.startswith('src/') and new_path.startswith('src/'):
                return m.group(1) + target[len('src/'):] + m.group(3)
            return m.group(1) + os.path.relpath(target, new_dir) + m.group(3)
        below_src = os.path.normpath(os.path.join('src', inc))
        if below_src in oldset:
            target = table.get(below_src, below_src)
            if target is None or not target.startswith('src/'):
                return m.group(0)
            return m.group(1) + target[len('src/'):] + m.group(3)
        return m.group(0)

    # Rewrite line by line; a run of quoted includes that was in order stays in order.
    lines = text.split('\n')
    out, i = [], 0
    while i < len(lines):
        if not INCLUDE_RE.match(lines[i]):
            out.append(lines[i])
            i += 1
            continue
        j = i
        while j < len(lines) and INCLUDE_RE.match(lines[j]):
            j += 1
        block = lines[i:j]
        new_block = [INCLUDE_RE.sub(repl, l) for l in block]
        if block == sorted(block):
            new_block = sorted(new_block)
        out.extend(new_block)
        i = j
    return '\n'.join(out)


def resolve(inc, includer, oldset):
    for cand in (os.path.normpath(os.path.join(os.path.dirname(includer), inc)),
                 os.path.normpath(os.path.join('src', inc))):
        if cand in oldset:
            return cand
    return None


def reaches_websocket(files, oldset, ws_old):
    """The code files that are WebSocket code, name net::Transport, or include such a file (at any depth)."""
    code = [p for p in files if p.endswith(CODE_EXT)]
    includes = {}
    for p in code:
        includes[p] = [r for r in (resolve(m.group(2), p, oldset) for m in INCLUDE_RE.finditer(read(p))) if r]
    reach = set(ws_old) | {p for p in code if 'net::Transport' in read(p)}
    grew = True
    while grew:
        grew = False
        for p in code:
            if p not in reach and any(i in reach for i in includes[p]):
                reach.add(p)
                grew = True
    return reach


def word_sub(text, renames):
    pattern = re.compile(r'\b(' + '|'.join(sorted(map(re.escape, renames), key=len, reverse=True)) + r')\b')
    hits = []
    def repl(m):
        hits.append(m.start())
        return renames[m.group(1)]
    out = pattern.sub(repl, text)
    return out, hits, pattern


def path_patterns(table):
    """Old paths as text (repo-relative, and below src/ with or without the extension) -> new ones."""
    pairs = {}
    for old, new in table.items():
        if new is None or old == new:
            continue
        pairs[old] = new
        if old.startswith('src/') and new.startswith('src/'):
            pairs[old[4:]] = new[4:]
            o, n = os.path.splitext(old[4:])[0], os.path.splitext(new[4:])[0]
            pairs.setdefault(o, n)
        o, n = os.path.splitext(old)[0], os.path.splitext(new)[0]
        if os.path.splitext(old)[1] in ('.cpp', '.h'):
            pairs.setdefault(o, n)
    for old_dir, new_dir in DIRS.items():
        pairs[old_dir] = new_dir
    # Only names with a folder in them (a bare file name is too common a word), but for the files that
    # change their name, whose old name with its extension is theirs alone ("TestClasses.cpp").
    pairs = {k: v for k, v in pairs.items() if '/' in k}
    for old, new in table.items():
        if new is not None and os.path.basename(old) != os.path.basename(new):
            pairs.setdefault(os.path.basename(old), os.path.basename(new))
    alt = '|'.join(sorted(map(re.escape, pairs), key=len, reverse=True))
    return re.compile(r'(?<![\w/.\-])(' + alt + r')(?![\w])'), pairs


def is_text(p):
    return p.endswith(TEXT_EXT) or os.path.basename(p) in TEXT_NAMES


def read(p):
    with open(os.path.join(ROOT, p), encoding='utf-8') as f:
        return f.read()


def write(p, text):
    full = os.path.join(ROOT, p)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w', encoding='utf-8') as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--check', action='store_true', help='only the checks, no change')
    ap.add_argument('--force-build-files', action='store_true',
                    help='write the bench/ and fuzz/ build files even where the old ones changed')
    ap.add_argument('--readmes-from', metavar='REV', help='add the folder READMEs of src/ from REV where missing')
    ap.add_argument('--verbose', action='store_true')
    args = ap.parse_args()

    if not os.path.isfile(os.path.join(ROOT, 'src/CMakeLists.txt')):
        die([ROOT], 'run from the repository root')
    if os.path.isdir(os.path.join(ROOT, 'src/engine/object')):
        die(['src/engine/object exists'], 'the tree is already laid out')

    files = tree_files()
    oldset = set(files)
    table, missing = build_table(files)
    self_path = 'scripts/relayout.py'

    problems = []
    bad = unplaced(files, table)
    if bad:
        problems.append(('files the tables do not place (add them to SRC/TESTS/PATHS):', bad))
    changed = []
    for p, want in CMAKE_EXPECTED.items():
        if p in oldset and sha(p) != want:
            changed.append('%s (sha256 %s, the tables expect %s)' % (p, sha(p), want))
    if changed and not args.force_build_files:
        problems.append(('build files changed since the tables were written (merge their change into '
                         'CMAKE_REPLACED, or --force-build-files):', changed))
    clashes = []
    targets = {}
    for old, new in table.items():
        if new is None:
            continue
        if new in targets:
            clashes.append('%s and %s both -> %s' % (targets[new], old, new))
        targets[new] = old
        if new in oldset and new not in table and new != old:
            clashes.append('%s -> %s: that file exists' % (old, new))
    code = [p for p in files if p.endswith(CODE_EXT) and p.split('/')[0] in ('src', 'tests', 'bench', 'fuzz')]
    for new_name in list(RENAMES_EVERYWHERE.values()) + list(RENAMES_WEBSOCKET.values()):
        for p in code:
            if re.search(r'\b%s\b' % new_name, read(p)):
                clashes.append('%s already names %s' % (p, new_name))
    if clashes:
        problems.append(('clashes:', clashes))
    if problems:
        for head, lines in problems:
            print('relayout: ' + head, file=sys.stderr)
            for l in lines:
                print('  ' + l, file=sys.stderr)
        sys.exit(1)
    for m in missing:
        print('relayout: note: no file for %s (gone? left out)' % m)
    moves = {k: v for k, v in table.items() if v is not None and k != v}
    print('relayout: %d moves, %d files removed, %d names without a file' %
          (len(moves), sum(1 for v in table.values() if v is None), len(missing)))
    if args.check:
        return

    # Which files reach the WebSocket code, read before anything moves.
    ws_old = {o for o, n in table.items() if n and n.startswith(WEBSOCKET_DIR_NEW)}
    reach = reaches_websocket(files, oldset, ws_old)

    # 3. Moves.
    tracked = set(git('ls-files', '-z').split('\0'))
    for old, new in sorted(table.items()):
        if new is None:
            if old in tracked:
                git('rm', '-q', old)
            else:
                os.remove(os.path.join(ROOT, old))
            continue
        if old == new:
            continue
        os.makedirs(os.path.dirname(os.path.join(ROOT, new)), exist_ok=True)
        if old in tracked:
            git('mv', old, new)
        else:
            os.rename(os.path.join(ROOT, old), os.path.join(ROOT, new))
    for old_dir in sorted({os.path.dirname(o) for o in table}, key=len, reverse=True):
        full = os.path.join(ROOT, old_dir)
        while old_dir and os.path.isdir(full) and not os.listdir(full):
            os.rmdir(full)
            old_dir = os.path.dirname(old_dir)
            full = os.path.join(ROOT, old_dir)

    new_of = lambda p: table.get(p, p)
    after = {}  # new path -> old path, for every file that was there
    for p in files:
        if new_of(p) is not None:
            after[new_of(p)] = p

    # 4. Includes, 5. class names, 6. paths in text.
    path_re, path_pairs = path_patterns(table)
    report = []
    for new, old in sorted(after.items()):
        if new == self_path or not is_text(new):
            continue
        try:
            text = read(new)
        except UnicodeDecodeError:
            continue
        orig = text
        top = new.split('/')[0]
        if new.endswith(CODE_EXT) and top in ('src', 'tests', 'bench', 'fuzz'):
            reaches_ws = old in reach
            text = rewrite_includes(text, old, new, oldset, table)
            renames = dict(RENAMES_EVERYWHERE)
            if reaches_ws:
                renames.update(RENAMES_WEBSOCKET)
            lines = text.split('\n')
            out = []
            for i, line in enumerate(lines):
                if INCLUDE_RE.match(line):
                    out.append(line)
                    continue
                nl, hits, _ = word_sub(line, renames)
                if hits:
                    report.append('%s:%d: %s' % (new, i + 1, nl.strip()))
                out.append(nl)
            text = '\n'.join(out)
            if not reaches_ws and re.search(r'\bTransport\b', text):
                for i, line in enumerate(text.split('\n')):
                    if re.search(r'\bTransport\b', line):
                        print('relayout: note: left as it is (no WebSocket code reached): %s:%d: %s' %
                              (new, i + 1, line.strip()))
        # Paths named in text (not on #include lines, done above).
        out = []
        for line in text.split('\n'):
            if INCLUDE_RE.match(line):
                out.append(line)
            else:
                out.append(path_re.sub(lambda m: path_pairs[m.group(1)], line))
        text = '\n'.join(out)
        if text != orig:
            write(new, text)
    if args.verbose:
        print('relayout: renamed names:')
        for r in report:
            print('  ' + r)
    else:
        print('relayout: %d lines with renamed names (--verbose lists them)' % len(report))

    # 7. Build files and the small edits.
    for p, text in CMAKE_REPLACED.items():
        write(p, text)
        git('add', p)
    errors = []
    for p, old, new in EDITS:
        if not os.path.isfile(os.path.join(ROOT, p)):
            errors.append('%s: no such file' % p)
            continue
        text = read(p)
        if old not in text:
            if new in text:
                continue
            errors.append('%s: not found: %s' % (p, old))
            continue
        write(p, text.replace(old, new))
    readme = read('README.md')
    m = re.search(r'(## Layout\n\n)```\n.*?\n```\n', readme, re.S)
    if not m:
        errors.append('README.md: no "## Layout" section with a code block')
    else:
        readme = readme[:m.start()] + m.group(1) + README_LAYOUT + readme[m.end():]
        write('README.md', readme)
    if args.readmes_from:
        names = git('ls-tree', '-r', '--name-only', args.readmes_from, 'src').split('\n')
        for p in names:
            if p.endswith('/README.md') and not os.path.exists(os.path.join(ROOT, p)):
                write(p, git('show', '%s:%s' % (args.readmes_from, p)))
                git('add', p)
                print('relayout: added %s from %s' % (p, args.readmes_from))
    git('add', '-A', 'src', 'tests', 'bench', 'fuzz', 'scripts/bench.sh', 'README.md')
    if errors:
        die(errors, 'the moves are done, but these edits failed (do them by hand):')
    print('relayout: done; build and run the tests, then commit')


if __name__ == '__main__':
    main()
