## help subsystem and help subsistema: the call form, the arguments, the
## result, the toolkit notes and the meaning of every report, beside the MEX
## function that the name calls.

%!function text = help_of(name)
%!  text = evalc(sprintf('help %s', name));
%!endfunction

%!shared reports
%! reports = {"Error in number of arguments. of in, see the help."
%!            "Error in number of arguments. of out, see the help."
%!            "Empty and NaN matrices are not valid inputs arguments."
%!            "Error reading model."
%!            "Error writing FIS."
%!            "Rule limit exceeded."
%!            "Not enough memory for this call."};

%!test
%! for name = {'subsystem', 'subsistema'}
%!   [~, ~, extension] = fileparts(which(name{1}));
%!   assert(extension, '.mex');
%!   text = help_of(name{1});
%!   assert(any(strfind(text, sprintf('FIS = %s(', upper(name{1})))), name{1});
%!   assert(any(strfind(text, sprintf('??? Error using ==> %s.cpp', name{1}))), name{1});
%!   for k = 1:numel(reports)
%!     assert(any(strfind(text, reports{k})), reports{k});
%!   end
%!   for word = {"aggMethod = 'sum'", 'nomf', 'bellmf', 'constmf', 'sig2mf', 'trap2mf', ...
%!               'version', '[-100 100]', 'readfis', 'evalfis', 'showrule', 'linsmf', '0.6.2', ...
%!               'R2018b', 'FIS = convertfis(FIS)', 'convertToStruct', 'sugfis', 'sparse'}
%!     assert(any(strfind(text, word{1})), [name{1} ': ' word{1}]);
%!   end
%! end

%!test
%! ## the reports whose texts are broken over lines in the help
%! english = regexprep(help_of('subsystem'), '\s+%?\s*', ' ');
%! spanish = regexprep(help_of('subsistema'), '\s+%?\s*', ' ');
%! for text = {english, spanish}
%!   assert(any(strfind(text{1}, ...
%!     'Error in inputs arguments The sizes of Outputs and Rules must be the same, see the help.')));
%!   assert(any(strfind(text{1}, 'Error in inputs arguments, see the help.')));
%! end
%! assert(any(strfind(english, 'At least, 1 rule for each output is needed. Check indices.')));
%! for text = {english, spanish}
%!   assert(any(strfind(text{1}, 'Too many pairs of indices: at most 2097152 rules can be kept.')));
%! end
%! assert(any(strfind(spanish, ['Asegurese de haber empleado al menos una regla por salida ' ...
%!                              'y que los indices no sobrepasen los limites del sistema.'])));

%!test
%! ## each membership function's help names its formula's parameters
%! for name = {'nomf', 'bellmf', 'constmf', 'sig2mf', 'trap2mf'}
%!   assert(any(strfind(help_of(name{1}), upper(name{1}))), name{1});
%! end

%!test
%! ## the tsk functions: each is the MEX file (tskrestore an m-function) with
%! ## its help, which names its call form and its errors, and whose example runs
%! names = {'tskeval', 'tsklinearize', 'tskfiring', 'tskparams', 'tskread', 'tskwrite', ...
%!          'tsklist', 'tskrestore', 'tskcodegen', 'tskfit', 'tskgenfis', 'tsksim', ...
%!          'tskequilibria'};
%! for k = 1:numel(names)
%!   name = names{k};
%!   [~, ~, extension] = fileparts(which(name));
%!   expected = '.mex';
%!   if strcmp(name, 'tskrestore')
%!     expected = '.m';
%!   end
%!   assert(extension, expected, name);
%!   text = help_of(name);
%!   assert(any(strfind(text, ['= ' upper(name) '('])) || any(strfind(text, [upper(name) '('])), name);
%!   assert(any(strfind(text, 'tsk:arguments')), name);
%!   first = strfind(text, 'Example:');
%!   last = strfind(text, 'See also');
%!   assert(numel(first) == 1 && numel(last) >= 1, name);
%!   example = text(first + numel('Example:'):last(1) - 1);
%!   evalc(example);  # raises if the example fails
%! end

