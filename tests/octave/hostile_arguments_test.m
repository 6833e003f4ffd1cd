## Arguments that once slipped through the tsk functions, tsknormalize and
## tskrestore: file names holding NUL or given as character matrices, arrays
## of three dimensions as vectors, points without columns, devices named as
## FIS files, sparse arrays in the FIS structure and lists that are no
## structure arrays. Each call gives its result or raises its error with an
## identifier; none ends Octave or reads another file than the one named.

%!function restore_twice(varargin)
%!  ## tskrestore asked for two results.
%!  [~, ~] = tskrestore(varargin{:});
%!endfunction

%!function path = example(name)
%!  path = fullfile(getenv('TSK_SOURCE_DIR'), 'examples', name);
%!endfunction

%!shared fis, folder, model, txt
%! fis = small_fis();
%! folder = tempname();
%! mkdir(folder);
%! model = fullfile(folder, 'model.fis');
%! copyfile(example('greenhouse.fis'), model);
%! txt = fullfile(folder, 'model.txt');
%! copyfile(example('greenhouse.txt'), txt);

%!test
%! ## A NUL inside a name would cut it short, naming another file; a
%! ## character matrix is no name. Both are refused before any file is read
%! ## or written, and the file the shorter name names is left as it was.
%! nul = [model char(0) '.txt'];
%! before = fileread(model);
%! no_nul = 'the model file name must be one row of text without NUL';
%! no_file = 'FILE must be a file name, one row of text without NUL';
%! assert_refusals({
%!   @() tskread(nul), 'tsk:arguments', ['tskread: ' no_file]
%!   @() tskread([txt char(0)]), 'tsk:arguments', ['tskread: ' no_file]
%!   @() tskread(['ab.fis'; 'cd.fis']), 'tsk:arguments', ['tskread: ' no_file]
%!   @() tskwrite(fis, nul), 'tsk:arguments', ['tskwrite: ' no_file]
%!   @() tskeval(nul, [1 2 3]), 'tsk:arguments', ['tskeval: ' no_nul]
%!   @() tskeval(['ab.fis'; 'cd.fis'], [1 2 3]), 'tsk:arguments', ['tskeval: ' no_nul]
%!   @() tskfiring(nul, 1, [1 2 3]), 'tsk:arguments', ['tskfiring: ' no_nul]
%!   @() tsklinearize(nul, [1 2], 3), 'tsk:arguments', ['tsklinearize: ' no_nul]
%!   @() tskparams(nul, 'antecedents'), 'tsk:arguments', ['tskparams: ' no_nul]
%!   @() tsklist(nul), 'tsk:arguments', ['tsklist: ' no_nul]
%!   @() tskwrite(nul, fullfile(folder, 'out.txt')), 'tsk:arguments', ['tskwrite: ' no_nul]
%!   @() tsklist(fis, [], {['x' char(0) '1'], 'x2'}, {'y1', 'y2'}), 'tsk:arguments', ...
%!       'tsklist: INPUTS must be a cell array of 2 names, none of them empty'
%! });
%! assert(fileread(model), before);
%! assert(exist(fullfile(folder, 'out.txt'), 'file'), 0);

%!test
%! ## Vectors are rows or columns, not arrays of three dimensions; points
%! ## are rows of as many columns as the model has inputs, or [] for none.
%! assert_refusals({
%!   @() tskfiring(fis, 1, zeros(1, 1, 2)), 'tsk:arguments', ...
%!       'tskfiring: X must be a real double vector of 2, one value per input'
%!   @() tsklinearize(fis, ones(1, 1, 2), []), 'tsk:arguments', ...
%!       'tsklinearize: X must be a real double vector of 2, one value per state input'
%!   @() tskparams(fis, ones(1, 1, 3), 'consequents', 1, 1), 'tsk:arguments', ...
%!       'tskparams: P must be a real double vector of 3, one value per parameter'
%!   @() tskeval(fis, zeros(3, 0)), 'tsk:arguments', ...
%!       'tskeval: X must be a real double matrix with 2 columns, one point per row'
%!   @() tskeval(fis, zeros(0, 3)), 'tsk:arguments', ...
%!       'tskeval: X must be a real double matrix with 2 columns, one point per row'
%! });
%! assert(tskeval(fis, []), zeros(0, 2));
%! assert(tskeval(fis, zeros(0, 2)), zeros(0, 2));

%!test
%! ## A device such as /dev/zero would be read until memory ran out: a name
%! ## of one is refused before it is read, as tsk and Python refuse it.
%! zero = fullfile(folder, 'zero.fis');
%! [status, msg] = symlink('/dev/zero', zero);
%! assert(status, 0, msg);
%! cannot = sprintf('cannot read the model %s: a device, not a file', zero);
%! assert_refusals({
%!   @() tskeval(zero, 1), 'tsk:file', ['tskeval: ' cannot]
%!   @() tskfiring(zero, 1, 1), 'tsk:file', ['tskfiring: ' cannot]
%!   @() tskparams(zero, 'consequents'), 'tsk:file', ['tskparams: ' cannot]
%!   @() tsklist(zero), 'tsk:file', ['tsklist: ' cannot]
%!   @() tsknormalize(zero), 'tsknormalize:readfis', 'tsknormalize: readfis cannot read the file'
%! });
%! ## Written to /dev/full, each writer names the cause.
%! full_txt = fullfile(folder, 'full.txt');
%! full_fis = fullfile(folder, 'full.fis');
%! assert(symlink('/dev/full', full_txt), 0);
%! assert(symlink('/dev/full', full_fis), 0);
%! assert_refusals({
%!   @() tskwrite(fis, full_txt), 'tsk:file', ...
%!       sprintf("tskwrite: cannot write %s: No space left on device", full_txt)
%!   @() tskwrite(fis, full_fis), 'tsk:file', ...
%!       sprintf('tskwrite: %s: cannot write the file: No space left on device', full_fis)
%! });
%! printed = evalc('subsystem(zero, 1, 1)');
%! assert(printed, sprintf("??? Error using ==> subsystem.cpp\b\b\b\nError reading model.\n\n"));
%! printed = evalc('subsistema(zero, 1, 1)');
%! assert(printed, sprintf("??? Error using ==> subsistema.cpp\b\b\b\nError reading model.\n\n"));

%!test
%! ## Sparse arrays anywhere in the structure hold only their nonzeros:
%! ## tsknormalize reads them as the full arrays, with the same changes.
%! dense = fis;
%! dense.rule(1).antecedent = [1 0];
%! dense.rule(1).weight = 0.5;
%! dense.rule(3).antecedent = [0 1];
%! dense.input(1).mf(1).params = [-1 0 1 0 0];
%! sparse_fis = dense;
%! sparse_fis.rule(1).antecedent = sparse(dense.rule(1).antecedent);
%! sparse_fis.rule(1).weight = sparse(0.5);
%! sparse_fis.rule(3).antecedent = sparse(dense.rule(3).antecedent);
%! sparse_fis.rule(3).consequent = sparse(dense.rule(3).consequent);
%! sparse_fis.input(1).mf(1).params = sparse(dense.input(1).mf(1).params);
%! sparse_fis.input(1).range = sparse([0 1]);
%! warning('off', 'backtrace', 'local');
%! [expected_lines, expected] = evalc('tsknormalize(dense)');
%! [printed, normalized] = evalc('tsknormalize(sparse_fis)');
%! assert(printed, expected_lines);
%! assert(numel(strfind(printed, 'warning: tsknormalize: ')), 3);
%! for r = 1:numel(expected.rule)
%!   for name = {'antecedent', 'consequent', 'weight', 'connection'}
%!     assert(full(normalized.rule(r).(name{1})), expected.rule(r).(name{1}));
%!   end
%! end
%! assert(full(normalized.input(1).mf(1).params), [-1 0 1]);
%! x = [0.1 0.2; 0.7 0.4; 0.5 0.9];
%! assert(tskeval(normalized, x), tskeval(expected, x), 0);

%!test
%! ## tskrestore takes lists of variables only as structure arrays.
%! sub = subsystem(fis, [1 2], [1 1]);
%! assert_refusals({
%!   @() tskrestore(setfield(sub, 'input', [1 2]), fis), 'tsk:arguments', ...
%!       'tskrestore: FIS must be a FIS structure with the 2 inputs and 2 outputs of MODEL'
%!   @() tskrestore(setfield(sub, 'output', {1, 2}), fis), 'tsk:arguments', ...
%!       'tskrestore: FIS must be a FIS structure with the 2 inputs and 2 outputs of MODEL'
%!   @() tskrestore(sub, setfield(fis, 'input', {1, 2})), 'tsk:arguments', ...
%!       'tskrestore: MODEL has no structure arrays of inputs and outputs'
%!   @() tskrestore(sub, setfield(fis, 'output', 'xy')), 'tsk:arguments', ...
%!       'tskrestore: MODEL has no structure arrays of inputs and outputs'
%! });
%! ## Wrong calls, and objects that convert to no single structure, raise
%! ## tskrestore's own errors, not the interpreter's.
%! addpath(fullfile(fileparts(which('small_fis')), 'fis_objects'));
%! unwind_protect
%!   not_a_model = ['tskrestore: MODEL must be a FIS structure or the name of a .fis or ' ...
%!                  '.txt file'];
%!   assert_refusals({
%!     @() tskrestore(sub, fis, 3), 'tsk:arguments', ...
%!         'tskrestore: expects FIS and MODEL, and gives one result'
%!     @() tskrestore(sub), 'tsk:arguments', ...
%!         'tskrestore: expects FIS and MODEL, and gives one result'
%!     @() restore_twice(sub, fis), 'tsk:arguments', ...
%!         'tskrestore: expects FIS and MODEL, and gives one result'
%!     @() tskrestore(sub, sugfis([fis fis])), 'tsk:arguments', not_a_model
%!     @() tskrestore(sub, sugfis(fis, true)), 'tsk:arguments', not_a_model
%!   });
%!   restored = tskrestore(sub, sugfis(fis));
%!   assert({restored.input.name}, {fis.input.name});
%! unwind_protect_cleanup
%!   rmpath(fullfile(fileparts(which('small_fis')), 'fis_objects'));
%! end_unwind_protect
%! restored = tskrestore(sub, fis);
%! assert({restored.input.name}, {fis.input.name});

%!test
%! ## What the reader once read as another model: an output function that is
%! ## no TSK consequent (a trimf, read as its first parameter), a constant of
%! ## three values (two dropped) and inputs as a 2-by-2 array (read by linear
%! ## index). subsystem prints the reader's report; the tsk functions raise
%! ## tsk:model with the import's refusal, or after the reader's report.
%! trim = fis;
%! trim.output(1).mf(1).type = 'trimf';
%! three = fis;
%! three.output(2).mf(1).params = [4 5 6];
%! matrix = fis;
%! matrix.input = reshape([fis.input fis.input], 2, 2);
%! error_line = sprintf('??? Error using ==> subsystem.cpp\b\b\b\nError reading model.\n\n');
%! reports = {sprintf('Error reading model.\nIt is not posible read consequent type in rule: 1.\n\n'), ...
%!            sprintf('Error reading TSK''s consequent parameters.\n\n'), ...
%!            sprintf(['Error reading model.\nFuzzy Model must be a FIS structure.\n' ...
%!                     'See also Fuzzy Logic Toolbox Manual.\n\n'])};
%! cannot = 'tskeval: the FIS structure is not a model this library can use';
%! printed_by_tskeval = {'', reports{2}, ''};
%! messages = {[cannot ': rule 1, output 1: MF 1 of type ''trimf'', neither linear nor ' ...
%!              'constant, cannot be represented'], [cannot ' (see above)'], ...
%!             [cannot ': input: a 2-by-2 structure array; the inputs must be a row of them ' ...
%!              '(1-by-n)']};
%! models = {trim, three, matrix};
%! for k = 1:numel(models)
%!   model = models{k};
%!   printed = evalc('try, subsystem(model, [1 2], [1 1]); catch, end');
%!   assert(printed, [reports{k} error_line]);
%!   printed = evalc('try, tskeval(model, [0.1 0.2]); catch err, end');
%!   assert(printed, printed_by_tskeval{k});
%!   assert({err.identifier, err.message}, {'tsk:model', messages{k}});
%! end
