// The programs that run under Node.js (the tests, the bench, kernelcheck) leave Node.js's own
// standard streams open. At the program's exit emscripten's file system closes every stream, the
// standard ones too, whose descriptors are Node.js's 0, 1 and 2 where the program uses the
// machine's files; Node.js then opens descriptors while it ends the threads' workers, which get
// those numbers, and libuv aborts the process when it closes one ("fd > STDERR_FILENO"): status
// 134 after the program had ended well.
if (typeof FS !== 'undefined') {
  var closeOfNodeRawFs = FS.close;
  FS.close = function (stream) {
    if (stream.nfd !== undefined && stream.nfd <= 2) FS.closeStream(stream.fd);
    else closeOfNodeRawFs(stream);
  };
}
