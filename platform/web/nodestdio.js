// The programs that run under Node.js (the tests, the bench, kernelcheck) write to Node.js's own
// standard streams, whole and to their end.
//
// Node.js makes a pipe on them non-blocking once the streams are touched (its workers, which
// run the program's threads, touch them): a write that finds the pipe full then fails, and the
// program's output after it was lost while the program ended with status 0. They are made
// blocking again, as a C program's are.
if (typeof process !== 'undefined' && typeof ENVIRONMENT_IS_PTHREAD !== 'undefined' &&
    !ENVIRONMENT_IS_PTHREAD) {
  for (const stream of [process.stdout, process.stderr])
    if (stream._handle && stream._handle.setBlocking) stream._handle.setBlocking(true);
}

// At the program's exit emscripten's file system closes every stream, the standard ones too,
// whose descriptors are Node.js's 0, 1 and 2 where the program uses the machine's files; Node.js
// then opens descriptors while it ends the threads' workers, which get those numbers, and libuv
// aborts the process when it closes one ("fd > STDERR_FILENO"): status 134 after the program
// had ended well. Node.js's standard streams stay open to its end.
if (typeof FS !== 'undefined') {
  var closeOfNodeRawFs = FS.close;
  FS.close = function (stream) {
    if (stream.nfd !== undefined && stream.nfd <= 2) FS.closeStream(stream.fd);
    else closeOfNodeRawFs(stream);
  };
}
