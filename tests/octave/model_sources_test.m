## subsystem on its three sources: a FIS structure built in Octave, a .fis file
## read by the toolkit's readfis, and a .txt model file; the structure it
## returns, field by field.

%!shared examples, greenhouse_outputs, greenhouse_rules
%! examples = fullfile(getenv('TSK_SOURCE_DIR'), 'examples');
%! ## the rules of the mild and warm inside temperatures, of both outputs
%! greenhouse_outputs = [ones(1, 8), 2 * ones(1, 8)];
%! greenhouse_rules = [5:12, 5:12];

%!function check_mf(mf, name, type, params)
%!  assert(mf.name, name);
%!  assert(mf.type, type);
%!  assert(size(mf.params), size(params));
%!  assert(mf.params, params, -4 * eps);
%!endfunction

%!test
%! ## Every field of the result of a structure built by hand (rule 2 does not
%! ## test input 2), with the pairs out of order.
%! f = subsystem(small_fis(), [2 1 1], [1 2 1]);
%! assert(fieldnames(f)', {'name', 'type', 'andMethod', 'orMethod', 'defuzzMethod', ...
%!                         'impMethod', 'aggMethod', 'input', 'output', 'rule'});
%! assert({f.name, f.type, f.andMethod, f.orMethod, f.defuzzMethod, f.impMethod, f.aggMethod}, ...
%!        {'Unnamed', 'sugeno', 'prod', 'probor', 'wtaver', 'prod', 'max'});
%! assert(size(f.input), [1 2]);
%! assert(size(f.output), [1 2]);
%! assert(size(f.rule), [1 3]);
%! assert({f.input.name, f.output.name}, {'Input1', 'Input2', 'Output1', 'Output2'});
%! assert(vertcat(f.input.range, f.output.range), repmat([-100 100], 4, 1));
%! assert(fieldnames(f.input(1).mf)', {'name', 'type', 'params'});
%! check_mf(f.input(1).mf(1), 'R1-In1-Out1', 'gaussmf', [0.4 1]);
%! check_mf(f.input(1).mf(2), 'R2-In1-Out1', 'trimf', [-1 0 1]);
%! check_mf(f.input(1).mf(3), 'R1-In1-Out2', 'gaussmf', [0.4 1]);
%! check_mf(f.input(2).mf(1), 'R1-In2-Out1', 'nomf', zeros(1, 0));
%! check_mf(f.input(2).mf(2), 'R2-In2-Out1', 'zmf', [0.2 0.8]);
%! check_mf(f.input(2).mf(3), 'R1-In2-Out2', 'zmf', [0.2 0.8]);
%! check_mf(f.output(1).mf(1), 'R1-Out1', 'linear', [-1 0.5 2]);
%! check_mf(f.output(1).mf(2), 'R2-Out1', 'linear', [1 2 3]);
%! check_mf(f.output(2).mf(1), 'R1-Out2', 'linear', [0 0 4]);
%! assert(fieldnames(f.rule)', {'antecedent', 'consequent', 'weight', 'connection'});
%! assert(vertcat(f.rule.antecedent), [1 1; 2 2; 3 3]);
%! assert(vertcat(f.rule.consequent), [1 0; 2 0; 0 1]);
%! assert([f.rule.weight, f.rule.connection], ones(1, 6));

%!test
%! ## A model built with the toolkit's own functions (eleven fields, version
%! ## included); all rules kept, in a new order. The toolkit's evalfis gives the
%! ## same outputs for the model and for its reduction.
%! fis = newfis('built', 'sugeno', 'prod', 'probor', 'prod', 'sum', 'wtaver');
%! fis = addvar(fis, 'input', 'speed', [0 10]);
%! fis = addvar(fis, 'input', 'load', [0 1]);
%! fis = addmf(fis, 'input', 1, 'slow', 'trapmf', [-1 0 3 6]);
%! fis = addmf(fis, 'input', 1, 'fast', 'smf', [3 9]);
%! fis = addmf(fis, 'input', 2, 'light', 'gauss2mf', [0.2 0.1 0.3 0.4]);
%! fis = addmf(fis, 'input', 2, 'heavy', 'psigmf', [8 0.5 -8 1.5]);
%! fis = addvar(fis, 'output', 'throttle', [0 1]);
%! fis = addvar(fis, 'output', 'brake', [0 1]);
%! fis = addmf(fis, 'output', 1, 't1', 'linear', [0.05 0.2 0.1]);
%! fis = addmf(fis, 'output', 1, 't2', 'constant', 0.7);
%! fis = addmf(fis, 'output', 2, 'b1', 'linear', [-0.02 0.5 0.3]);
%! fis = addrule(fis, [1 1 1 0 1 1; 2 2 2 0 1 1; 2 1 0 1 1 1; 1 2 1 0 1 1]);
%! assert(numel(fieldnames(fis)), 11);
%! f = subsystem(fis, [1 1 1 2], [3 1 2 1]);
%! check_mf(f.input(1).mf(1), 'R1-In1-Out1', 'trapmf', [-1 0 3 6]);
%! check_mf(f.input(2).mf(1), 'R1-In2-Out1', 'psigmf', [8 0.5 -8 1.5]);
%! check_mf(f.input(2).mf(2), 'R2-In2-Out1', 'gauss2mf', [0.2 0.1 0.3 0.4]);
%! check_mf(f.input(2).mf(3), 'R3-In2-Out1', 'psigmf', [8 0.5 -8 1.5]);
%! check_mf(f.input(1).mf(4), 'R1-In1-Out2', 'smf', [3 9]);
%! check_mf(f.output(1).mf(3), 'R3-Out1', 'linear', [0 0 0.7]);
%! check_mf(f.output(2).mf(1), 'R1-Out2', 'linear', [-0.02 0.5 0.3]);
%! f.aggMethod = 'sum';
%! x = [5 0.3; 4 0.6; 7.5 0.9; 9 0.05];
%! assert(evalfis(x, f), evalfis(x, fis), -1e-12);

%!test
%! ## A .fis file goes through the toolkit's readfis: the same as passing the
%! ## structure readfis returns. Without an output argument the result is ans.
%! name = fullfile(examples, 'greenhouse.fis');
%! from_file = subsystem(name, greenhouse_outputs, greenhouse_rules);
%! assert(from_file, subsystem(readfis(name), greenhouse_outputs, greenhouse_rules));
%! clear ans;
%! printed = evalc('subsystem(name, greenhouse_outputs, greenhouse_rules);');
%! assert(printed, '');
%! assert(ans, from_file);

%!test
%! ## The extension is the last three characters in any letter case, and a
%! ## name is taken relative to the current folder. An upper-case FIS name
%! ## reaches readfis too, which opens it only with ".fis" appended.
%! folder = tempname();
%! mkdir(folder);
%! copyfile(fullfile(examples, 'greenhouse.fis'), fullfile(folder, 'greenhouse.fis'));
%! copyfile(fullfile(examples, 'greenhouse.txt'), fullfile(folder, 'Greenhouse.Txt'));
%! previous = cd(folder);
%! unwind_protect
%!   from_fis = subsystem('greenhouse.fis', greenhouse_outputs, greenhouse_rules);
%!   from_txt = subsystem('Greenhouse.Txt', greenhouse_outputs, greenhouse_rules);
%!   printed = evalc("subsystem('GREENHOUSE.FIS', greenhouse_outputs, greenhouse_rules)");
%! unwind_protect_cleanup
%!   cd(previous);
%!   confirm_recursive_rmdir(false, 'local');
%!   rmdir(folder, 's');
%! end_unwind_protect
%! assert(numel(from_fis.rule), 16);
%! assert(numel(from_txt.rule), 16);
%! assert(printed, ["Type 'help readfis' for more information.\n" ...
%!                  "Error opening input file: No such file or directory\n" ...
%!                  "??? Error using ==> subsystem.cpp\b\b\b\nError reading model.\n\n"]);

%!test
%! ## The .txt file holds the same model, its numbers cut to 10 significant
%! ## digits (the Gaussian widths here): the same structure but for those digits.
%! from_fis = subsystem(fullfile(examples, 'greenhouse.fis'), greenhouse_outputs, greenhouse_rules);
%! from_txt = subsystem(fullfile(examples, 'greenhouse.txt'), greenhouse_outputs, greenhouse_rules);
%! assert(fis_dump(setfield(from_txt, 'input', [])), fis_dump(setfield(from_fis, 'input', [])));
%! for i = 1:3
%!   assert({from_txt.input(i).mf.name}, {from_fis.input(i).mf.name});
%!   assert({from_txt.input(i).mf.type}, {from_fis.input(i).mf.type});
%!   for t = 1:numel(from_fis.input(i).mf)
%!     assert(from_txt.input(i).mf(t).params, from_fis.input(i).mf(t).params, -1e-9);
%!   end
%! end

%!test
%! ## Numbers are truncated toward zero; column vectors; a pair given twice
%! ## keeps two copies of its rule.
%! f = subsystem(small_fis(), [1.9; 2.5; 1], [2.99; 1.2; 2]);
%! assert(vertcat(f.rule.consequent), [1 0; 2 0; 0 1]);
%! assert(f.input(1).mf(1), setfield(f.input(1).mf(2), 'name', 'R1-In1-Out1'));
%! assert(f.output(1).mf(1).params, [-1 0.5 2], -4 * eps);
