// Sets (or, with undefined, removes) an environment variable of the program
// before main runs: the locale that chooses the language of the messages.
Module['setEnv'] = function (name, value) {
  ENV[name] = value;
};
