## Every report of the gateway, in both builds, as Octave prints it: the
## lines of the failing step first, the report last, and no Octave error.

%!function text = report(source, message)
%!  text = sprintf("??? Error using ==> %s\b\b\b\n%s\n\n", source, message);
%!endfunction

%!shared fis, here, bad_fis, G_en, G_es, cases
%! fis = small_fis();
%! here = fileparts(which('small_fis'));
%! bad_fis = [tempname() '.fis'];
%! fid = fopen(bad_fis, 'wt'); fputs(fid, "this is not a FIS file\n"); fclose(fid);
%! G_en = "Error in inputs arguments, see the help.\nAt least, 1 rule for each output is needed.\nCheck indices.";
%! G_es = ["Error in inputs arguments, see the help.\nAsegurese de haber empleado al menos " ...
%!         "una regla por salida\ny que los indices no sobrepasen los limites del sistema."];
%! A = "Error in number of arguments. of in, see the help.";
%! B = "Error in number of arguments. of out, see the help.";
%! C = "Empty and NaN matrices are not valid inputs arguments.";
%! D = "Error in inputs arguments The sizes of Outputs and Rules must be the same, see the help.";
%! E = "Error in inputs arguments, see the help.";
%! F = "Error reading model.";
%! ## {call with FN for the function name, lines before the report, report (G: [])}
%! cases = {
%!   "FN()",                                "", A
%!   "FN(fis, 1)",                          "", A
%!   "FN(fis, [1 2], [1 3], 1)",            "", A
%!   "try, [a, b] = FN(fis, [1 2], [1 3]); catch, end", "", B
%!   "try, [a, b] = FN(fis, 1); catch, end", "", A
%!   "FN([], [1 2], [1 3])",                "", C
%!   "FN('', [1 2], [1 3])",                "", C
%!   "FN(fis, [], [1 3])",                  "", C
%!   "FN(fis, [1 2], NaN)",                 "", C
%!   "FN(fis, [NaN 1], [1 3])",             "", C
%!   "FN(fis, [1 2 2], [1; 2; 3])",         "", D
%!   "FN(fis, [1 2], [1 2 3])",             "", D
%!   "FN(fis, [1 2; 2 1], [1 1; 1 1])",     "", E
%!   "FN(mamdani, [1 2], [1 3])",           "Model 'type' should be 'sugeno'.\n\n", F
%!   "FN(rmfield(fis, 'rule'), [1 2], [1 3])", "", F
%!   "FN(3, [1 2], [1 3])",                 "", F
%!   "FN({fis}, [1 2], [1 3])",             "", F
%!   "FN('model.fis2', [1 2], [1 3])",      "", F
%!   "FN('no_such_model.txt', [1 2], [1 3])", "", F
%!   "FN('no_such_model.fis', [1 2], [1 3])", ...
%!       "Type 'help readfis' for more information.\nError opening input file: No such file or directory\n", F
%!   "FN(bad_fis, [1 2], [1 3])",           "", F
%!   "FN(fis, [1 1], [1 2])",               "", []
%!   "FN(fis, [1 2], [1 2])",               "Rule limit exceeded.\n", []
%!   "FN(fis, [1 3], [1 1])",               "", []
%!   "FN(fis, [1 NaN], [1 1])",             "", []
%!   "FN(fis, [0.5 2], [1 1])",             "", []
%!   "FN(fis, [1 2], [-1 1])",              "Rule limit exceeded.\n", []
%! };

%!test
%! for build = {{'subsystem', 'subsystem.cpp', G_en}, {'subsistema', 'subsistema.cpp', G_es}}
%!   [name, source, G] = build{1}{:};
%!   for k = 1:rows(cases)
%!     [call, before, message] = cases{k, :};
%!     if isempty(message)
%!       message = G;
%!     end
%!     call = strrep(call, "FN", name);
%!     mamdani = fis; mamdani.type = 'mamdani';
%!     ## What the call prints; an Octave error raised by it fails the test.
%!     printed = evalc(call);
%!     assert(printed, [sprintf(before) report(source, message)], call);
%!   end
%! end

%!test
%! ## A report leaves no result; called with an output, Octave reports the missing value itself.
%! clear ans;
%! printed = evalc("subsystem(fis, 1, 1)");
%! assert(exist('ans', 'var'), 0);
%! try
%!   evalc("f = subsystem(fis, 1, 1);");
%!   error('no error');
%! catch err
%!   assert(err.message, 'value on right hand side of assignment is undefined');
%! end
%! ## and the next call starts afresh
%! f = subsystem(fis, [1 2], [2 1]);
%! assert(numel(f.rule), 2);

%!test
%! ## A readfis that fails leaves no open file and no error behind it.
%! for name = {'no_such_model.fis', bad_fis}
%!   before = fopen('all');
%!   lasterr('');
%!   printed = evalc("subsystem(name{1}, 1, 1)");
%!   assert(fopen('all'), before);
%!   assert(lasterr(), '');
%! end
